// The extended-length form of Windows paths: one table of paths, current
// directories and the forms they must give.
#include "framework/core/winpath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const wchar_t* path;
    const wchar_t* currentDir;
    const wchar_t* expected;
};

const std::wstring kLongName(300, L'n');

TEST(ExtendedLengthPath, FormsOfPathsAfterTheirCurrentDirectory)
{
    const Case cases[] = {
        // Absolute on a drive: only the prefix, separators and steps change.
        {L"C:\\sheets\\a.plist", L"D:\\work", L"\\\\?\\C:\\sheets\\a.plist"},
        {L"C:/sheets/a.plist", L"", L"\\\\?\\C:\\sheets\\a.plist"},
        {L"c:\\a\\\\b\\.\\c\\..\\d.plist", L"", L"\\\\?\\c:\\a\\b\\d.plist"},
        {L"C:\\..\\..\\a.plist", L"", L"\\\\?\\C:\\a.plist"},
        {L"C:\\dir\\", L"", L"\\\\?\\C:\\dir"},
        {L"C:\\", L"", L"\\\\?\\C:\\"},
        {L"Z:\\tmp\\lumbrack/x.plist", L"C:\\users", L"\\\\?\\Z:\\tmp\\lumbrack\\x.plist"},
        // Network paths: "\\server\share" is the root.
        {L"\\\\server\\share\\dir\\a.plist", L"C:\\", L"\\\\?\\UNC\\server\\share\\dir\\a.plist"},
        {L"//server/share/a.plist", L"", L"\\\\?\\UNC\\server\\share\\a.plist"},
        {L"\\\\server\\share\\..\\..\\a.plist", L"", L"\\\\?\\UNC\\server\\share\\a.plist"},
        // Already extended, or a device: unchanged, steps and all.
        {L"\\\\?\\C:\\x\\..\\y", L"D:\\", L"\\\\?\\C:\\x\\..\\y"},
        {L"\\\\?\\UNC\\server\\share\\a", L"", L"\\\\?\\UNC\\server\\share\\a"},
        {L"\\\\.\\pipe\\name", L"C:\\", L"\\\\.\\pipe\\name"},
        // Relative: after the current directory.
        {L"a.plist", L"C:\\work", L"\\\\?\\C:\\work\\a.plist"},
        {L"sub/../a.plist", L"C:\\work\\", L"\\\\?\\C:\\work\\a.plist"},
        {L"..\\..\\..\\a.plist", L"C:\\one\\two", L"\\\\?\\C:\\a.plist"},
        {L".\\a.plist", L"C:/work/dir", L"\\\\?\\C:\\work\\dir\\a.plist"},
        {L"a.plist", L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir\\a.plist"},
        {L"a.plist", L"\\\\?\\C:\\long\\dir", L"\\\\?\\C:\\long\\dir\\a.plist"},
        {L"a.plist", L"\\\\?\\UNC\\server\\share\\d", L"\\\\?\\UNC\\server\\share\\d\\a.plist"},
        // Rooted: on the current directory's drive or share.
        {L"\\top\\a.plist", L"D:\\work\\dir", L"\\\\?\\D:\\top\\a.plist"},
        {L"\\top\\a.plist", L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\top\\a.plist"},
        // On a drive but relative: after the current directory only on that drive.
        {L"C:a.plist", L"c:\\work", L"\\\\?\\c:\\work\\a.plist"},
        {L"D:a.plist", L"C:\\work", L"\\\\?\\D:\\a.plist"},
        {L"D:sub\\a.plist", L"\\\\server\\share", L"\\\\?\\D:\\sub\\a.plist"},
        {L"C:", L"C:\\work", L"\\\\?\\C:\\work"},
        // Nothing to make of it.
        {L"", L"C:\\work", L""},
        {L"a.plist", L"", L""},
        {L"a.plist", L"work", L""},
        {L"\\top", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendedLengthPath(c.path, c.currentDir).str(), std::wstring(c.expected))
            << "path \"" << std::wstring(c.path) << "\" in \"" << std::wstring(c.currentDir) << "\"";
    }
}

TEST(ExtendedLengthPath, LengthIsNoLimit)
{
    const std::wstring dir = L"C:\\" + kLongName;
    EXPECT_EQ(ExtendedLengthPath(CString(dir + L"\\" + kLongName), L"").str(),
              L"\\\\?\\" + dir + L"\\" + kLongName);
    EXPECT_EQ(ExtendedLengthPath(CString(kLongName), CString(dir)).str(),
              L"\\\\?\\" + dir + L"\\" + kLongName);
}

}  // namespace
