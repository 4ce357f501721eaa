// Copies of a CString share one buffer until one of them changes: every changing
// method must leave every other copy as it was, whichever side changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/cstring.h"

namespace {

// One changing call and the text it must leave behind. The sharing test runs each on a string
// whose text other copies hold as well.
struct Mutation {
    const char* what;
    std::function<void(CString&)> apply;
    const wchar_t* result;  // text of the changed string, starting from L"  ab,cd"
};

// A row added here is tried on a copy and on its source, with the text held wide and as bytes.
std::vector<Mutation> Mutations()
{
    return {
        {"+= string", [](CString& s) { s += CString(L"!"); }, L"  ab,cd!"},
        {"+= text", [](CString& s) { s += L"xy"; }, L"  ab,cdxy"},
        {"+= char", [](CString& s) { s += L'z'; }, L"  ab,cdz"},
        {"AppendChar", [](CString& s) { s.AppendChar(L'q'); }, L"  ab,cdq"},
        {"TrimLeft", [](CString& s) { s.TrimLeft(); }, L"ab,cd"},
        {"Format", [](CString& s) { s.Format(L"%d-%ls", 42, L"x"); }, L"42-x"},
        {"AssignBytes",
         [](CString& s) {
             // 0xE9 lies above 0x7F, so this also shows that a byte becomes a character without a
             // sign: U+00E9.
             const unsigned char b[] = {'h', 0xE9};
             s.AssignBytes(b, 2);
         },
         L"h\u00E9"},
        {"AssignBytes none", [](CString& s) { s.AssignBytes(nullptr, 0); }, L""},
        {"Empty", [](CString& s) { s.Empty(); }, L""},
        {"= text", [](CString& s) { s = L"new"; }, L"new"},
        {"= string", [](CString& s) { s = CString(L"other"); }, L"other"},
        {"GetBuffer write",
         [](CString& s) {
             // Asking for 0 characters still gives the whole present text to write in; only the
             // first blank is replaced.
             s.GetBuffer(0)[0] = L'#';
             s.ReleaseBuffer();
         },
         L"# ab,cd"},
        {"GetBuffer grow",
         [](CString& s) {
             // The text fills indexes 0 to 6, so 7 and 8 extend it. The write at 7 replaces the
             // closing zero, which is why ReleaseBuffer is told the new length, 9.
             wchar_t* p = s.GetBuffer(10);
             p[7] = L'!';
             p[8] = L'?';
             s.ReleaseBuffer(9);
         },
         L"  ab,cd!?"},
        {"ReleaseBuffer cut",
         [](CString& s) {
             s.GetBuffer(0);
             s.ReleaseBuffer(3);
         },
         L"  a"},
        {"ReleaseBuffer at zero",
         [](CString& s) {
             // ReleaseBuffer without a length takes the text up to the first zero: with one at
             // index 4, two blanks and ab remain.
             s.GetBuffer(0)[4] = L'\0';
             s.ReleaseBuffer();
         },
         L"  ab"},
    };
}

// The test text, held as wide characters or as bytes (as a line read from a file).
CString Source(bool asBytes)
{
    if (!asBytes) return CString(L"  ab,cd");
    const unsigned char bytes[] = {' ', ' ', 'a', 'b', ',', 'c', 'd'};
    CString s;
    s.AssignBytes(bytes, int(sizeof bytes));
    return s;
}

TEST(CStringSharing, ChangingACopyLeavesTheSourceAndChangingTheSourceLeavesTheCopy)
{
    for (bool asBytes : {false, true}) {
        for (const Mutation& m : Mutations()) {
            const CString source = Source(asBytes);
            CString copy = source;
            m.apply(copy);
            EXPECT_EQ(copy.str(), m.result) << m.what << (asBytes ? ", bytes" : "");
            EXPECT_EQ(source.str(), L"  ab,cd") << m.what;

            // Now the source changes, while one copy made by construction and one made by
            // assignment must both keep the old text.
            CString original = Source(asBytes);
            const CString kept = original;
            CString assigned;
            assigned = original;
            m.apply(original);
            EXPECT_EQ(original.str(), m.result) << m.what << (asBytes ? ", bytes" : "");
            EXPECT_EQ(kept.str(), L"  ab,cd") << m.what;
            EXPECT_EQ(assigned.str(), L"  ab,cd") << m.what;
        }
    }
}

TEST(CStringSharing, PiecesAreNewStringsIndependentOfTheirSource)
{
    CString s(L"abcdef");
    // whole and all cover the full text of s, yet they must be as independent of it as the shorter
    // pieces.
    CString mid = s.Mid(1, 3), left = s.Left(2), right = s.Right(2), whole = s.Mid(0), all = s.Left(99);
    s.AppendChar(L'g');
    mid += L"+";
    whole.TrimLeft();
    all += L"!";
    EXPECT_EQ(s.str(), L"abcdefg");
    EXPECT_EQ(mid.str(), L"bcd+");
    EXPECT_EQ(left.str(), L"ab");
    EXPECT_EQ(right.str(), L"ef");
    EXPECT_EQ(whole.str(), L"abcdef");
    EXPECT_EQ(all.str(), L"abcdef!");
}

TEST(CStringSharing, ManyCopiesAndMovesKeepTheirOwnTexts)
{
    CString a(L"one");
    CString b = a, c = a;
    CString d = std::move(c);
    EXPECT_EQ(c.str(), L"");  // a moved-from string is empty and usable
    c += L"fresh";
    b += L"!";
    d = L"two";
    EXPECT_EQ(a.str(), L"one");
    EXPECT_EQ(b.str(), L"one!");
    EXPECT_EQ(c.str(), L"fresh");
    EXPECT_EQ(d.str(), L"two");
}

TEST(CStringSharing, SelfAssignmentAndAppendingItselfKeepTheText)
{
    CString s(L"abc");
    CString& same = s;
    s = same;
    EXPECT_EQ(s.str(), L"abc");
    s = std::move(same);
    EXPECT_EQ(s.str(), L"abc");
    // The argument points into the string's own buffer, so its characters must be taken before
    // that buffer is overwritten or let go. The next assignment adds an offset: from index 1, abc
    // gives bc.
    s = s.GetString();  // its own characters as text
    EXPECT_EQ(s.str(), L"abc");
    s = s.GetString() + 1;
    EXPECT_EQ(s.str(), L"bc");
    s += s;
    EXPECT_EQ(s.str(), L"bcbc");
    // From index 2 of bcbc the tail is bc, so the result has three pairs. The tail must survive
    // even if appending moves the text to a larger buffer.
    s += s.GetString() + 2;
    EXPECT_EQ(s.str(), L"bcbcbc");
    CString shared = s;
    s += shared;
    EXPECT_EQ(s.str(), L"bcbcbcbcbcbc");
    EXPECT_EQ(shared.str(), L"bcbcbc");
    // Both arguments are read while s is being replaced, so the new text must be complete before
    // the old one goes.
    s.Format(L"%ls|%ls", s.GetString(), shared.GetString());
    EXPECT_EQ(s.str(), L"bcbcbcbcbcbc|bcbcbc");
}

TEST(CStringSharing, AppendingOneCharacterAtATimeKeepsEveryCharacter)
{
    CString s;
    std::wstring expected;
    for (int i = 0; i < 1000; ++i) {
        // The letters repeat every 26, so a lost or doubled character would shift the rest and
        // show in the comparison.
        const wchar_t ch = wchar_t(L'a' + i % 26);
        s.AppendChar(ch);
        expected += ch;
    }
    EXPECT_EQ(s.str(), expected);
    EXPECT_EQ(s.GetLength(), 1000);
    EXPECT_EQ(s.GetString()[1000], L'\0');
}

TEST(CStringSharing, EmptyStringsGiveAnEmptyTerminatedText)
{
    CString s;
    EXPECT_EQ(s.GetString()[0], L'\0');
    CString t(L"x");
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.GetString()[0], L'\0');
    // An empty string must still give a real, terminated buffer here, not a null pointer.
    wchar_t* buffer = s.GetBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], L'\0');
    s.ReleaseBuffer();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(CString(L"", 0) == L"");
    EXPECT_TRUE(CString(L'x', 0).IsEmpty());
}

}  // namespace
