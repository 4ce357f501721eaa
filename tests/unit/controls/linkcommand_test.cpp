#include "controls/linkcommand.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::wstring Build(const wchar_t* commandTemplate, const wchar_t* target, int capacity = kLinkCommandChars,
                   bool* ok = nullptr)
{
    std::vector<wchar_t> buffer(size_t(capacity) + 8, L'#');
    bool built = BuildLinkCommandLine(commandTemplate, target, buffer.data(), capacity);
    if (ok) *ok = built;
    // Nothing may be written beyond the capacity.
    for (size_t i = size_t(capacity); i < buffer.size(); ++i)
        EXPECT_EQ(L'#', buffer[i]) << "written past the buffer at " << i;
    return std::wstring(buffer.data());
}

TEST(LinkCommandLine, CutAtMarkerThenSpaceAndTarget)
{
    struct Case {
        const wchar_t* tmpl;
        const wchar_t* expected;
    };
    const Case cases[] = {
        // Quoted marker: the text before the opening quote stays; its space plus
        // the appended one put two spaces before the target.
        {L"\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"",
         L"\"C:\\windows\\system32\\winebrowser.exe\"  http://x.example/a b"},
        {L"browser.exe \"%1\" -new", L"browser.exe  http://x.example/a b"},
        // Bare marker.
        {L"browser.exe %1 -nohome", L"browser.exe  http://x.example/a b"},
        {L"browser.exe -url=%1", L"browser.exe -url= http://x.example/a b"},
        // The quoted marker wins over an earlier bare one.
        {L"b.exe %1 \"%1\"", L"b.exe %1  http://x.example/a b"},
        // Neither: the whole template, then " " and the target.
        {L"browser.exe", L"browser.exe http://x.example/a b"},
        {L"browser.exe %2", L"browser.exe %2 http://x.example/a b"},
        {L"", L" http://x.example/a b"},
        // A marker at the very start leaves nothing of the template.
        {L"\"%1\"", L" http://x.example/a b"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(std::wstring(c.expected), Build(c.tmpl, L"http://x.example/a b", kLinkCommandChars, &ok))
            << "template " << std::wstring(c.tmpl).c_str();
        EXPECT_TRUE(ok);
    }
}

TEST(LinkCommandLine, OverlongResultIsRefusedAndLeavesAnEmptyText)
{
    const std::wstring tmpl = L"browser.exe \"%1\"";  // "browser.exe " + " " + target
    const int prefix = 13;
    // Exactly fits: 519 characters and the terminator.
    std::wstring fits(size_t(kLinkCommandChars - 1 - prefix), L'a');
    bool ok = false;
    std::wstring line = Build(tmpl.c_str(), fits.c_str(), kLinkCommandChars, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size_t(kLinkCommandChars - 1), line.size());
    EXPECT_EQ(L"browser.exe  " + fits, line);
    // One more character does not fit.
    std::wstring tooLong = fits + L"a";
    EXPECT_EQ(L"", Build(tmpl.c_str(), tooLong.c_str(), kLinkCommandChars, &ok));
    EXPECT_FALSE(ok);
    // A template too long on its own, without a marker.
    std::wstring longTemplate(size_t(kLinkCommandChars), L't');
    EXPECT_EQ(L"", Build(longTemplate.c_str(), L"x", kLinkCommandChars, &ok));
    EXPECT_FALSE(ok);
    // A long template is fine when the cut brings it into the buffer.
    std::wstring cutTemplate = L"b.exe %1" + std::wstring(1000, L'z');
    EXPECT_EQ(L"b.exe  x", Build(cutTemplate.c_str(), L"x", kLinkCommandChars, &ok));
    EXPECT_TRUE(ok);
}

TEST(BoundedCopy, CopiesWhatFitsAndRefusesWhatDoesNot)
{
    wchar_t buffer[8];
    EXPECT_TRUE(CopyBounded(buffer, 8, L"1234567"));
    EXPECT_EQ(std::wstring(L"1234567"), buffer);
    EXPECT_FALSE(CopyBounded(buffer, 8, L"12345678"));
    EXPECT_EQ(std::wstring(L""), buffer);  // terminated and empty, never a truncated copy
    EXPECT_TRUE(CopyBounded(buffer, 8, nullptr));
    EXPECT_EQ(std::wstring(L""), buffer);
    EXPECT_FALSE(CopyBounded(buffer, 0, L""));
}

TEST(BoundedCopy, AppendKeepsTheBufferWhenTheResultWouldNotFit)
{
    wchar_t buffer[10];
    ASSERT_TRUE(CopyBounded(buffer, 10, L"htmlfile"));
    EXPECT_FALSE(AppendBounded(buffer, 10, L"\\x"));
    EXPECT_EQ(std::wstring(L"htmlfile"), buffer);
    EXPECT_TRUE(AppendBounded(buffer, 10, L"!"));
    EXPECT_EQ(std::wstring(L"htmlfile!"), buffer);

    // The key of the command line, and a class name that leaves no room for it.
    wchar_t key[kLinkCommandChars];
    ASSERT_TRUE(CopyBounded(key, kLinkCommandChars, L"htmlfile"));
    ASSERT_TRUE(AppendBounded(key, kLinkCommandChars, kLinkCommandSubPath));
    EXPECT_EQ(std::wstring(L"htmlfile\\shell\\open\\command"), key);
    std::wstring longClass(size_t(kLinkCommandChars - 10), L'c');
    ASSERT_TRUE(CopyBounded(key, kLinkCommandChars, longClass.c_str()));
    EXPECT_FALSE(AppendBounded(key, kLinkCommandChars, kLinkCommandSubPath));
    EXPECT_EQ(longClass, key);
}

TEST(BoundedCopy, AppendRefusesAnUnterminatedBuffer)
{
    wchar_t buffer[4] = {L'a', L'b', L'c', L'd'};
    EXPECT_FALSE(AppendBounded(buffer, 4, L""));
    EXPECT_EQ(L'd', buffer[3]);
}

}  // namespace
