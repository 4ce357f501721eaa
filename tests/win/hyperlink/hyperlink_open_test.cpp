// Opening the target: the registry lookups, the fallback, and the error box.
// Nothing here opens a web page: targets either fail or start a program that
// ends at once.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <thread>
#include <vector>
#include "controls/openerror.h"
#include "tests/win/hyperlink/testlink.h"

namespace {

const wchar_t kTestKey[] = L"Software\\Lumbrack hyperlink test";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &key, nullptr));
    }
    void TearDown() override
    {
        ::RegCloseKey(key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    }
    void SetDefault(const std::wstring& value)
    {
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   DWORD((value.size() + 1) * sizeof(wchar_t))));
    }
    HKEY key = nullptr;
    CTestLink link;
};

TEST_F(RegistryTest, ReadsTheDefaultValueOfAKey)
{
    SetDefault(L"\"C:\\browser.exe\" \"%1\"");
    wchar_t out[kLinkCommandChars];
    wmemset(out, L'#', kLinkCommandChars);
    EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, out));
    EXPECT_EQ(std::wstring(L"\"C:\\browser.exe\" \"%1\""), out);
}

TEST_F(RegistryTest, MissingKeyOrValueLeavesAnEmptyTerminatedText)
{
    wchar_t out[kLinkCommandChars];
    wmemset(out, L'#', kLinkCommandChars);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              link.ReadRegDefault(HKEY_CURRENT_USER, L"Software\\Lumbrack hyperlink test\\none", out));
    EXPECT_EQ(std::wstring(), out);

    // The key opens but has no default value: the open's result, and an empty text.
    wmemset(out, L'#', kLinkCommandChars);
    EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, out));
    EXPECT_EQ(std::wstring(), out);
}

TEST_F(RegistryTest, ValueThatDoesNotFitIsAFailedLookup)
{
    wchar_t out[kLinkCommandChars];
    std::wstring fits(size_t(kLinkValueChars - 1), L'v');
    SetDefault(fits);
    EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, out));
    EXPECT_EQ(fits, out);

    SetDefault(fits + L"v");
    wmemset(out, L'#', kLinkCommandChars);
    EXPECT_EQ(ERROR_MORE_DATA, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, out));
    EXPECT_EQ(std::wstring(), out);
}

// How many handles of this process are open on the test key, found by asking each
// handle value for the name of its key (the system's count of a process's handles
// is not kept under Wine). Handle values are handed out densely from the lowest free
// one, so the walk ends after a long run of values that name nothing. -1 when the
// question cannot be asked.
int KeysOpenOnTheTestKey()
{
    using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryKey");
    if (!proc) return -1;
    const auto query = reinterpret_cast<NtQueryKeyFn>(reinterpret_cast<void (*)()>(proc));
    const std::wstring tail = std::wstring(L"\\") + kTestKey;
    constexpr int kKeyNameInformation = 3;
    constexpr LONG kInvalidHandle = LONG(0xC0000008);
    constexpr int kEndRun = 512;      // unused values in a row that end the walk
    std::vector<ULONG> buffer(1024);  // a name length, then the name
    int count = 0;
    int unused = 0;
    for (ULONG_PTR value = 4; unused < kEndRun && value < 0x1000000; value += 4) {
        ULONG got = 0;
        const LONG status = query(reinterpret_cast<HANDLE>(value), kKeyNameInformation, buffer.data(),
                                  ULONG(buffer.size() * sizeof(ULONG)), &got);
        unused = status == kInvalidHandle ? unused + 1 : 0;
        if (status != 0) continue;
        const std::wstring name(reinterpret_cast<const wchar_t*>(buffer.data() + 1),
                                buffer[0] / sizeof(wchar_t));
        if (name.size() >= tail.size() &&
            _wcsicmp(name.c_str() + name.size() - tail.size(), tail.c_str()) == 0)
            ++count;
    }
    return count;
}

TEST_F(RegistryTest, NoRoomForTheValueLeavesTheOutputAndNoKeyOpen)
{
    SetDefault(L"value");
    const int before = KeysOpenOnTheTestKey();
    ASSERT_GE(before, 1) << "the fixture's own key is not seen";
    HKEY open = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &open));
    ASSERT_EQ(before + 1, KeysOpenOnTheTestKey()) << "a key left open is not seen";
    ::RegCloseKey(open);
    ASSERT_EQ(before, KeysOpenOnTheTestKey());

    wchar_t out[4] = {L'#', L'#', L'#', L'#'};
    for (int capacity : {0, -1}) {
        EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, out, capacity));
        EXPECT_EQ(before, KeysOpenOnTheTestKey()) << "a key left open with capacity " << capacity;
    }
    EXPECT_EQ(L'#', out[0]) << "nothing is written without room";
    // With room, the key is closed as well.
    wchar_t value[kLinkCommandChars];
    EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, kTestKey, value));
    EXPECT_EQ(std::wstring(L"value"), value);
    EXPECT_EQ(before, KeysOpenOnTheTestKey());
}

TEST_F(RegistryTest, OutputMayBeTheBufferHoldingTheKeyName)
{
    SetDefault(L"value");
    wchar_t buffer[kLinkCommandChars];
    lstrcpyW(buffer, kTestKey);
    EXPECT_EQ(ERROR_SUCCESS, link.ReadRegDefault(HKEY_CURRENT_USER, buffer, buffer));
    EXPECT_EQ(std::wstring(L"value"), buffer);
}

TEST(HyperLinkRegistry, WebPageClassOfThisSystem)
{
    // The fallback's first lookup, as the system has it.
    CTestLink link;
    wchar_t out[kLinkCommandChars];
    HKEY htm = nullptr;
    bool registered = ::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_QUERY_VALUE, &htm) == ERROR_SUCCESS;
    if (htm) ::RegCloseKey(htm);
    LONG result = link.ReadRegDefault(HKEY_CLASSES_ROOT, L".htm", out);
    EXPECT_EQ(registered, result == ERROR_SUCCESS);
    if (registered) {
        EXPECT_GT(lstrlenW(out), 0);
    }
}

// A path that does not exist, `length` characters long.
CString MissingPath(int length)
{
    CString path(L"Z:\\lumbrack-no-such-folder\\");
    while (path.GetLength() < length) path += L"n";
    return path;
}

TEST(HyperLinkOpen, OverlongTargetReportsTheShellsOwnResult)
{
    // Too long for the fallback's command line: the shell's result stands.
    CString target = MissingPath(kLinkCommandChars + 20);
    int shell =
        int(reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW)));
    ASSERT_LE(shell, 32);
    CTestLink link;
    EXPECT_EQ(shell, link.OpenTarget(target, SW_SHOW));
}

TEST(HyperLinkOpen, HarmlessProgramOpensThroughTheShell)
{
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString path(exe);
    int slash = path.GetLength() - 1;
    while (slash >= 0 && path[slash] != L'\\') --slash;
    CTestLink link;
    EXPECT_GT(link.OpenTarget(path.Left(slash + 1) + L"hyperlink-noop.exe", SW_SHOW), 32);
}

// Reads the text of the message box that appears on `thread`, then closes it.
void ReadAndCloseBox(DWORD thread, CString* caption, CString* text)
{
    for (int i = 0; i < 500; ++i) {
        HWND found = nullptr;
        ::EnumThreadWindows(
            thread,
            [](HWND hWnd, LPARAM lp) -> BOOL {
                wchar_t cls[16] = {};
                ::GetClassNameW(hWnd, cls, 16);
                if (lstrcmpW(cls, L"#32770") == 0 && ::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, 0xFFFF)) {
                    *reinterpret_cast<HWND*>(lp) = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&found));
        if (found) {
            wchar_t buffer[1024] = {};
            ::GetWindowTextW(found, buffer, 1024);
            *caption = buffer;
            ::GetWindowTextW(::GetDlgItem(found, 0xFFFF), buffer, 1024);
            *text = buffer;
            ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        ::Sleep(10);
    }
}

TEST(HyperLinkOpen, FailedClickClearsVisitedAndShowsTheErrorBox)
{
    CString target = MissingPath(kLinkCommandChars + 20);
    int shell =
        int(reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOW)));
    ASSERT_LE(shell, 32);

    CLinkDlg dlg;
    dlg.beforeAttach = [&](CTestLink& link) { link.SetTarget(target); };
    ASSERT_TRUE(dlg.Create());
    dlg.m_link.SetVisited(TRUE);
    dlg.m_link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));

    CString caption, text;
    std::thread reader(ReadAndCloseBox, ::GetCurrentThreadId(), &caption, &text);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HL_LEFT, STN_CLICKED), LPARAM(dlg.m_link.m_hWnd));
    reader.join();
    EXPECT_FALSE(dlg.m_link.IsVisited());
    EXPECT_FALSE(dlg.m_link.Hovering());
    EXPECT_EQ(OpenErrorMessage(shell), text);
    EXPECT_EQ(CString(L"hyperlink_test"), caption);
    EXPECT_EQ(target, dlg.m_link.GetTarget()) << "the target is unchanged";
    dlg.m_link.KillTimer(dlg.m_link.TimerId());
}

}  // namespace
