// The string operations the descriptor reader relies on: trim left, cuts from
// both ends, comma-separated fields, comparison.
#include "framework/core/cstring.h"

#include <gtest/gtest.h>

namespace {

TEST(StringRules, TrimLeftRemovesOnlyTheLeadingWhiteSpaceSet)
{
    // The \x1c literals are split in two because a, b and c are hex digits: written in one piece,
    // the escape would swallow them.
    const struct {
        const wchar_t* text;
        const wchar_t* trimmed;
    } cases[] = {
        {L"", L""},
        {L"abc", L"abc"},
        {L"\t\n\v\f\r \u00a0abc", L"abc"},
        {L"  abc  ", L"abc  "},         // trailing white space stays
        {L" \u2003abc", L"\u2003abc"},  // an em space is not in the set
        {L"\x1c"
         L"abc",
         L"\x1c"
         L"abc"},
        {L"   ", L""},
        {L" a b", L"a b"},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        s.TrimLeft();
        EXPECT_EQ(s.str(), std::wstring(c.trimmed));
    }
}

// Out-of-range arguments are cut to the text, with no error.
TEST(StringRules, MidLeftRightClampToTheText)
{
    const CString s(L"abcdef");
    EXPECT_EQ(s.Mid(2).str(), L"cdef");
    EXPECT_EQ(s.Mid(2, 3).str(), L"cde");
    EXPECT_EQ(s.Mid(4, 10).str(), L"ef");
    EXPECT_EQ(s.Mid(6).str(), L"");
    EXPECT_EQ(s.Mid(9, 2).str(), L"");
    // A negative start becomes 0 and the count stays whole: the result is three characters, not
    // the one left if the count also lost the two before the start.
    EXPECT_EQ(s.Mid(-2, 3).str(), L"abc");
    EXPECT_EQ(s.Mid(1, -1).str(), L"");
    EXPECT_EQ(s.Left(2).str(), L"ab");
    EXPECT_EQ(s.Left(-1).str(), L"");
    EXPECT_EQ(s.Left(99).str(), L"abcdef");
    EXPECT_EQ(s.Right(2).str(), L"ef");
    EXPECT_EQ(s.Right(99).str(), L"abcdef");
    EXPECT_EQ(CString().Mid(1).str(), L"");
    EXPECT_EQ(CString().Left(-1).str(), L"");
}

// A text with n commas has n + 1 fields, so the empty text still has an empty field 0. Braces mean
// nothing here: L"104,2},{30,40" has three commas and splits into four fields, braces kept.
TEST(StringRules, FieldsOfACommaSeparatedText)
{
    const struct {
        const wchar_t* text;
        int index;
        const wchar_t* field;
        BOOL found;
    } cases[] = {
        {L"104,2},{30,40", 0, L"104", TRUE},
        {L"104,2},{30,40", 1, L"2}", TRUE},
        {L"104,2},{30,40", 2, L"{30", TRUE},
        {L"104,2},{30,40", 3, L"40", TRUE},
        {L"104,2},{30,40", 4, L"", FALSE},
        {L"abc", 0, L"abc", TRUE},  // no comma: field 0 is the whole text
        {L"abc", 1, L"", FALSE},
        {L"", 0, L"", TRUE},
        {L"", 3, L"", FALSE},
        {L",", 0, L"", TRUE},
        {L",", 1, L"", TRUE},
        {L"a,,b", 1, L"", TRUE},
        {L"a,,b", 2, L"b", TRUE},
        {L"a,b,", 2, L"", TRUE},
        {L"a,b", -1, L"", FALSE},
    };
    for (const auto& c : cases) {
        // The old content shows that a call returning FALSE empties the output as well; without
        // it, an untouched string would pass for an empty field.
        CString out(L"stale");
        EXPECT_EQ(AfxExtractSubString(out, c.text, c.index, L','), c.found) << c.index;
        EXPECT_EQ(out.str(), std::wstring(c.field))
            << "text " << testing::PrintToString(std::wstring(c.text)) << " field " << c.index;
    }
}

TEST(StringRules, ComparisonIsExactAndCaseSensitive)
{
    EXPECT_TRUE(CString(L"true") == L"true");
    EXPECT_FALSE(CString(L"True") == L"true");
    EXPECT_FALSE(CString(L"TRUE") == L"true");
    EXPECT_FALSE(CString(L"true ") == L"true");
    EXPECT_FALSE(CString(L"tru") == L"true");
    EXPECT_TRUE(CString() == L"");
}

// Both ways of changing b in place are tried, since either would show in a if the two strings
// shared their text.
TEST(StringRules, CopiesAreIndependent)
{
    CString a(L"abc");
    CString b = a;
    b += L"d";
    b.TrimLeft();
    EXPECT_EQ(a.str(), L"abc");
    EXPECT_EQ(b.str(), L"abcd");
}

}  // namespace
