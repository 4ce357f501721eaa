#include "framework/core/utf8.h"

#include <gtest/gtest.h>

namespace {

// One character per byte, as the line reader delivers text.
CString Bytes(const std::string& bytes)
{
    CString s;
    for (unsigned char c : bytes) s += wchar_t(c);
    return s;
}

// The characters of a code point in this system's wchar_t.
std::wstring Chars(unsigned long cp)
{
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        return {wchar_t(0xD800 + (cp >> 10)), wchar_t(0xDC00 + (cp & 0x3FF))};
    }
    return std::wstring(1, wchar_t(cp));
}

TEST(Utf8, DecodesValidTextStrictly)
{
    const struct {
        const char* bytes;
        bool valid;
        std::wstring text;
    } cases[] = {
        {"", true, L""},
        {"a.png", true, L"a.png"},
        {"\xE4\xBD\x8D\xE5\x9B\xBE 1.png", true, L"\u4F4D\u56FE 1.png"},  // 位图 1.png
        {"\xC3\xA9", true, L"\u00E9"},
        {"\xC2\x80", true, L"\u0080"},  // smallest two-byte
        {"\xEF\xBF\xBF", true, L"\uFFFF"},
        {"\xF0\x9F\x98\x80", true, Chars(0x1F600)},   // 😀
        {"\xF4\x8F\xBF\xBF", true, Chars(0x10FFFF)},  // largest code point
        {"\xE9", false, L""},                         // Latin-1 é
        {"\x80", false, L""},                         // lone continuation
        {"\xC0\xAF", false, L""},                     // overlong '/'
        {"\xC1\xBF", false, L""},                     // overlong
        {"\xE0\x80\xAF", false, L""},                 // overlong
        {"\xF0\x8F\xBF\xBF", false, L""},             // overlong
        {"\xED\xA0\x80", false, L""},                 // surrogate D800
        {"\xED\xBF\xBF", false, L""},                 // surrogate DFFF
        {"\xF4\x90\x80\x80", false, L""},             // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, L""},         // five-byte form
        {"\xE4\xBD", false, L""},                     // truncated
        {"a\xE4\xBDz", false, L""},                   // broken in the middle
        {"\xFF", false, L""},
    };
    for (const auto& c : cases) {
        CString out(L"unchanged");
        EXPECT_EQ(DecodeUtf8Bytes(Bytes(c.bytes), out), c.valid)
            << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(out.str(), c.valid ? c.text : std::wstring(L"unchanged"));
        // The same bytes given as bytes.
        const std::string bytes(c.bytes);
        CString fromBytes(L"unchanged");
        EXPECT_EQ(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), fromBytes),
                  c.valid)
            << testing::PrintToString(bytes);
        EXPECT_EQ(fromBytes.str(), c.valid ? c.text : std::wstring(L"unchanged"));
    }
}

TEST(Utf8, CharactersAbove255AreNotBytes)
{
    CString out;
    EXPECT_FALSE(DecodeUtf8Bytes(CString(L"\u4F4D"), out));
}

TEST(Utf8, EncodesEveryCharacter)
{
    EXPECT_EQ(EncodeUtf8(CString(L"abc")), "abc");
    EXPECT_EQ(EncodeUtf8(CString(L"\u00E9")), "\xC3\xA9");
    EXPECT_EQ(EncodeUtf8(CString(L"\u4F4D\u56FE")), "\xE4\xBD\x8D\xE5\x9B\xBE");
    EXPECT_EQ(EncodeUtf8(CString(Chars(0x1F600))), "\xF0\x9F\x98\x80");
    // Bytes 128..255 held one per character are characters U+0080..U+00FF.
    EXPECT_EQ(EncodeUtf8(Bytes("\xE4")), "\xC3\xA4");
    // A lone surrogate is no character: U+FFFD stands for it.
    EXPECT_EQ(EncodeUtf8(CString(std::wstring(1, wchar_t(0xD800)))), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(CString(std::wstring{wchar_t(0xDC00), L'a'})),
              "\xEF\xBF\xBD"
              "a");
}

TEST(Utf8, EncodesAfterAnAsciiStart)
{
    // Text held as bytes and as wide characters, ASCII up to some point and beyond.
    EXPECT_EQ(EncodeUtf8(CString()), "");
    EXPECT_EQ(EncodeUtf8(Bytes("sprites/a b.png")), "sprites/a b.png");
    EXPECT_EQ(EncodeUtf8(Bytes("ab\xE4\x7F"
                               "c\xFF")),
              "ab\xC3\xA4\x7F"
              "c\xC3\xBF");
    EXPECT_EQ(EncodeUtf8(CString(L"dir/\u89D2\u8272/x")), "dir/\xE8\xA7\x92\xE8\x89\xB2/x");
    EXPECT_EQ(EncodeUtf8(CString(L"x") + CString(Chars(0x1F600)) + L"y"), "x\xF0\x9F\x98\x80y");
    EXPECT_EQ(EncodeUtf8(CString(L"ok") + CString(std::wstring(1, wchar_t(0xDFFF)))), "ok\xEF\xBF\xBD");
}

TEST(Utf8, RoundTrip)
{
    const std::string text = "crystals/\xE7\xB2\xBE\xE7\x81\xB5_\xF0\x9F\x98\x80.png";
    CString decoded;
    ASSERT_TRUE(DecodeUtf8Bytes(Bytes(text), decoded));
    EXPECT_EQ(EncodeUtf8(decoded), text);
}

}  // namespace
