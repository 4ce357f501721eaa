// Text made from bytes is held one byte a character until its wide characters are
// needed; whichever form it is in, it must read as the same characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/cstring.h"

namespace {

CString FromBytes(const std::vector<unsigned char>& bytes)
{
    CString s;
    s.AssignBytes(bytes.data(), int(bytes.size()));
    return s;
}

std::vector<unsigned char> EveryByte()
{
    std::vector<unsigned char> bytes;
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<unsigned char>(b));
    bytes.push_back(0);  // a zero inside the text is a character like any other
    bytes.push_back('z');
    return bytes;
}

TEST(CStringBytes, EveryByteIsTheCharacterOfItsCode)
{
    const std::vector<unsigned char> bytes = EveryByte();
    std::wstring expected;
    for (unsigned char b : bytes) expected += wchar_t(b);

    const CString s = FromBytes(bytes);
    ASSERT_EQ(s.GetLength(), int(bytes.size()));
    for (int i = 0; i < s.GetLength(); ++i) EXPECT_EQ(s.GetAt(i), wchar_t(bytes[size_t(i)])) << i;
    EXPECT_EQ(s.str(), expected);
    EXPECT_EQ(s.GetString()[s.GetLength()], L'\0');
    // Reading characters after the wide text was taken gives the same.
    for (int i = 0; i < s.GetLength(); ++i) EXPECT_EQ(s[i], wchar_t(bytes[size_t(i)])) << i;
    EXPECT_TRUE(s == CString(expected));
    EXPECT_TRUE(CString(expected) == FromBytes(bytes));
}

TEST(CStringBytes, CopiesTakingTheirWideTextSeparatelyAgree)
{
    const std::vector<unsigned char> bytes = {'a', 0xE9, 'b'};
    CString a = FromBytes(bytes);
    const CString b = a;
    const wchar_t* wideA = a.GetString();  // a alone turns wide; b still holds the bytes
    EXPECT_EQ(std::wstring(wideA), L"a\u00E9b");
    EXPECT_EQ(b.GetAt(1), L'\u00E9');
    EXPECT_EQ(b.str(), L"a\u00E9b");
    EXPECT_EQ(a.GetString(), wideA);  // the wide text stays where it was
    a.AppendChar(L'!');
    EXPECT_EQ(a.str(), L"a\u00E9b!");
    EXPECT_EQ(b.str(), L"a\u00E9b");
}

TEST(CStringBytes, PiecesOfBytesAreTheSameCharacters)
{
    const CString s = FromBytes({'x', 'y', 0xFF, 'w', 0x80});
    const struct {
        CString piece;
        const wchar_t* text;
    } cases[] = {
        {s.Mid(1, 3), L"y\u00FFw"},
        {s.Mid(2), L"\u00FFw\u0080"},
        {s.Left(2), L"xy"},
        {s.Right(1), L"\u0080"},
        {s.Mid(9), L""},
        {s.Left(99), L"xy\u00FFw\u0080"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.piece.str(), c.text);
    EXPECT_EQ(s.Find(L'w'), 3);
    EXPECT_EQ(s.Find(L"\u00FFw"), 2);
    EXPECT_EQ(s.Compare(L"xy\u00FFw\u0080"), 0);
}

TEST(CStringBytes, ReassigningBytesOfEveryLengthKeepsOnlyTheLatest)
{
    // Short after long reuses the buffer; long after short needs a larger one; a
    // wide string assigned bytes becomes those bytes.
    CString s(L"wide text first");
    for (size_t length : {size_t(40), size_t(3), size_t(0), size_t(7), size_t(120), size_t(1)}) {
        std::vector<unsigned char> bytes(length);
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>('a' + (i + length) % 26);
        s.AssignBytes(bytes.data(), int(length));
        EXPECT_EQ(s.str(), std::wstring(bytes.begin(), bytes.end())) << length;
        EXPECT_EQ(s.IsEmpty(), length == 0);
    }
    // A string whose bytes are shared is not written through.
    const CString kept = s;
    const unsigned char other[] = {'q'};
    s.AssignBytes(other, 1);
    EXPECT_EQ(kept.str(), std::wstring(1, wchar_t('a' + (0 + 1) % 26)));
    EXPECT_EQ(s.str(), L"q");
}

}  // namespace
