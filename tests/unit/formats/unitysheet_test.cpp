// The Unity .tpsheet reader: y from the bottom, escaped names, the header it needs,
// and what it must refuse.
#include "formats/unitysheet.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/unit/formats/formattest.h"

namespace {

using formattest::Fixture;
using formattest::S;

FormatRead Read(const std::string& text)
{
    return ReadUnitySheet(text.data(), text.size());
}

// Read from a buffer of exactly the text's size: a byte read past its end is a
// fault the sanitizers see.
FormatRead ReadExact(const std::string& text)
{
    const std::vector<char> bytes(text.begin(), text.end());
    return ReadUnitySheet(bytes.data(), bytes.size());
}

const char kHeader[] = ":format=40300\n:texture=s.png\n:size=100x50\n\n";

TEST(UnitySheet, TheExampleOfTheFormat)
{
    const FormatRead r = Read(
        "# Sprite sheet data for Unity.\n:format=40300\n:texture=heroes.png\n:size=128x64\n"
        ":pivotpoints=enabled\n:borders=disabled\n\nhero%3Brun;2;14;30;40; 0.5;0.5; 0;0;0;0\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::Unity);
    // Top = 64 - 14 - 40 = 10.
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S("hero;run", 2, 10, 30, 40)});
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
    EXPECT_FALSE(r.descriptor.statesRotation);
    EXPECT_FALSE(r.descriptor.statesSourceSize);
}

TEST(UnitySheet, EscapedNamesAndYFromTheBottom)
{
    const FormatRead r = Read(Fixture("unity-escapes.tpsheet"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        S("hero;run", 2, 10, 30, 40),
                                        S("100% sure", 40, 54, 10, 10),
                                        S("#tag:name", 60, 0, 8, 10),
                                        S("\xE8\xA7\x92\xE8\x89\xB2", 70, 16, 16, 16),  // 角色
                                        S("raw-\xE5\x89\x91.png", 90, 0, 5, 64),        // raw-剑.png
                                    }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
}

TEST(UnitySheet, LinesOfEveryLayout)
{
    const struct {
        const char* line;
        Sprite want;
    } cases[] = {
        {"a;1;2;3;4", S("a", 1, 44, 3, 4)},                                  // no pivot, no borders
        {"a ; 1 ; 2 ; 3 ; 4 ; 0.5 ; 0.5", S("a", 1, 44, 3, 4)},              // white space around fields
        {"a;1.9;2.9;3.2;4.7;0;0;0;0;0;0;4;0;0;1;1;0", S("a", 1, 44, 3, 4)},  // cut; mesh data after
        {"a;-0;0;100;50;0.5;0.5", S("a", 0, 0, 100, 50)},
        {"50%;1;2;3;4", S("50%", 1, 44, 3, 4)},    // '%' without hex digits stands for itself
        {"%2f%2F;1;2;3;4", S("//", 1, 44, 3, 4)},  // either case of hex
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(std::string(kHeader) + c.line + "\r\n");
        ASSERT_EQ(r.status, FormatRead::Read) << c.line << ": " << r.reason;
        EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{c.want}) << c.line;
    }
}

TEST(UnitySheet, ASizeAfterTheFirstSpritesStillPlacesThem)
{
    const FormatRead r = Read(":format=40300\n:texture=s.png\na;1;2;3;4\n:size=100x50\nb;5;6;7;8\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{S("a", 1, 44, 3, 4), S("b", 5, 36, 7, 8)}));
}

TEST(UnitySheet, FaultsOfASheetAreRefused)
{
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {std::string(kHeader) + "a;1;2;3\n", "line 5"},
        {std::string(kHeader) + "a;1;2;x;4\n", "line 5"},
        {std::string(kHeader) + "just a name\n", "line 5"},
        {std::string(kHeader) + "%FF%FE;1;2;3;4\n", "UTF-8"},
        {":format=40300\n:texture=s\x8D.png\n:size=100x50\na;1;2;3;4\n", "line 2"},
        {":format=40300\n:texture=s.png\n\na;1;2;3;4\n", ":size="},
        {":format=40300\n:size=100*50\na;1;2;3;4\n", "line 2"},
        {std::string(kHeader) + std::string(5000, 'n') + ";1;2;3;4\n", "5000"},
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        EXPECT_EQ(r.status, FormatRead::Refused) << c.text;
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

// Calls check(text, last) with sheets that hold `line` as their first sprite line
// at every offset of a 16-byte block, with LF and CR LF line ends, last in the text
// (without a line feed) or followed by the sprite line "z;9;9;1;1".
template <class Check>
void ForEachPlace(const std::string& line, Check check)
{
    for (size_t pad = 0; pad < 16; ++pad) {
        for (const std::string ending : {"\n", "\r\n"}) {
            for (const bool last : {false, true}) {
                std::string text =
                    "#" + std::string(pad, '#') + ending + ":format=40300" + ending + ":size=100x50" + ending + line;
                if (!last) text += ending + "z;9;9;1;1" + ending;
                check(text, last);
            }
        }
    }
}

TEST(UnitySheet, SpriteLinesWhereverTheyFall)
{
    // A sprite line and what it gives on a 100 x 50 sheet; read after a comment
    // padded to every place in a 16-byte block, with LF and CR LF line ends, and both
    // before another line and last in the file without a final line feed.
    const struct {
        const char* line;
        Sprite want;
    } cases[] = {
        {"a;1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a name longer than sixteen bytes;1;2;3;4; 0.5;0.5; 0;0;0;0", S("a name longer than sixteen bytes", 1, 44, 3, 4)},
        {"x%3By%25;999999999;-999999999;1;1", S("x;y%", 999999999, 1000000048, 1, 1)},
        {"b;2147483647;0;1;1;", S("b", INT_MAX, 49, 1, 1)},
        {"b;-2147483648;2147483648;1;1", S("b", INT_MIN, -2147483598, 1, 1)},
        {" c ; 1 ;\t2 ; 3 ; 4 ", S("c", 1, 44, 3, 4)},
        {"d;1.5;2.5;3.5;4.5", S("d", 1, 44, 3, 4)},
        {"e;1;2;3;4 ;x", S("e", 1, 44, 3, 4)},
        {"\xE8\xA7\x92\xE8\x89\xB2 long enough to cross a block;1;2;3;4",
         S("\xE8\xA7\x92\xE8\x89\xB2 long enough to cross a block", 1, 44, 3, 4)},
    };
    for (const auto& c : cases) {
        ForEachPlace(c.line, [&](const std::string& text, bool last) {
            const FormatRead r = ReadExact(text);
            ASSERT_EQ(r.status, FormatRead::Read) << testing::PrintToString(text) << ": " << r.reason;
            std::vector<Sprite> want{c.want};
            if (!last) want.push_back(S("z", 9, 40, 1, 1));
            EXPECT_EQ(r.descriptor.sprites, want) << testing::PrintToString(text);
        });
    }
}

TEST(UnitySheet, FaultySpriteLinesWhereverTheyFall)
{
    const struct {
        const char* line;
        FormatRead::Status status;
        const char* reason;
    } cases[] = {
        {"a;1;2;3", FormatRead::Refused, "line 4: expected"},
        {"a;1;2;3;4x", FormatRead::Refused, "line 4: expected"},
        {"a;1;2;3;;", FormatRead::Refused, "line 4: expected"},
        {"a;1;-;3;4", FormatRead::Refused, "line 4: expected"},
        {"a name longer than sixteen bytes", FormatRead::Refused, "line 4: expected"},
        {"a name with a bell after sixteen bytes\x07;1;2;3;4", FormatRead::Refused, "line 4: a control"},
        {"a name with \xFF after sixteen bytes;1;2;3;4", FormatRead::Refused, "line 4: the sprite name is not UTF-8"},
        {"%E8%A7;1;2;3;4", FormatRead::Refused, "line 4: the sprite name is not UTF-8"},
        {"a name with an angle after sixteen bytes <;1;2;3;4", FormatRead::NotThisFormat, ""},
    };
    for (const auto& c : cases) {
        ForEachPlace(c.line, [&](const std::string& text, bool) {
            const FormatRead r = ReadExact(text);
            EXPECT_EQ(r.status, c.status) << testing::PrintToString(text);
            EXPECT_TRUE(r.descriptor.sprites.empty());
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << testing::PrintToString(text) << r.reason;
        });
    }
}

// A 100 x 50 sheet: its header, three sprite lines "bN;1;2;3;4; 0.5;0.5", `line`,
// and five sprite lines "fN;9;9;1;1" (more than the 64 bytes from a line's start
// that the reader looks at on its straight path); or, with `last`, those lines
// first and `line` at the end without a line feed. `line` is line 6 or line 11.
std::string SheetAround(const std::string& line, const std::string& ending, bool last)
{
    std::string before = ":format=40300" + ending + ":size=100x50" + ending, after;
    for (int i = 0; i < 3; ++i) before += "b" + std::to_string(i) + ";1;2;3;4; 0.5;0.5" + ending;
    for (int i = 0; i < 5; ++i) after += "f" + std::to_string(i) + ";9;9;1;1" + ending;
    return last ? before + after + line : before + line + ending + after;
}

// The sprites of SheetAround with `want` for its line.
std::vector<Sprite> SpritesAround(const Sprite& want, bool last)
{
    std::vector<Sprite> sprites;
    for (int i = 0; i < 3; ++i) sprites.push_back(S("b" + std::to_string(i), 1, 44, 3, 4));
    if (!last) sprites.push_back(want);
    for (int i = 0; i < 5; ++i) sprites.push_back(S("f" + std::to_string(i), 9, 40, 1, 1));
    if (last) sprites.push_back(want);
    return sprites;
}

TEST(UnitySheet, SpriteLinesOfEveryNameLength)
{
    // Names of every length from 1 to 70 bytes put the ';' and the fields at every
    // place of the 64 bytes read at once from a line's start, and past them.
    const struct {
        const char* fields;  // after the name
        int x, y, w, h;      // y from the top of the 100 x 50 sheet
    } layouts[] = {
        {";1;2;3;4", 1, 44, 3, 4},
        {";12345678;87654321;1;99999999; 0.5;0.5; 0;0;0;0", 12345678, -87654321 - 99999999 + 50, 1, 99999999},
        {";007;0;10;00000000;", 7, 50, 10, 0},
        {";37;53;11;13; 0.5;0.5; 0;0;0;0", 37, -16, 11, 13},
    };
    const struct {
        std::string before, after;  // the name: before, then 'n' up to its length, then after
        std::string read;           // what before and after read as
    } names[] = {
        {"", "", ""},
        {"a%3B", "", "a;"},
        {"", "%3B", ";"},
        {"%e8%A7%92", "", "\xE8\xA7\x92"},
        {"", "%e8%A7%92", "\xE8\xA7\x92"},
        {"\xE8\xA7\x92", "", "\xE8\xA7\x92"},
        {"", "\xE8\xA7\x92", "\xE8\xA7\x92"},
        {"50%", "", "50%"},
        {"", "50%", "50%"},
        {"", "\t\r#:", "\t\r#:"},
    };
    for (const auto& layout : layouts) {
        for (const auto& name : names) {
            const size_t bytes = name.before.size() + name.after.size();
            for (size_t length = bytes + 1; length <= 70; ++length) {
                const std::string n(length - bytes, 'n');
                const std::string line = name.before + n + name.after + layout.fields;
                std::string read = name.read;
                read.insert(name.before.empty() ? 0 : read.size(), n);
                const Sprite want = S(read, layout.x, layout.y, layout.w, layout.h);
                for (const std::string ending : {"\n", "\r\n"}) {
                    for (const bool last : {false, true}) {
                        const std::string text = SheetAround(line, ending, last);
                        const FormatRead r = ReadExact(text);
                        ASSERT_EQ(r.status, FormatRead::Read)
                            << testing::PrintToString(text) << ": " << r.reason;
                        EXPECT_EQ(r.descriptor.sprites, SpritesAround(want, last))
                            << testing::PrintToString(text);
                    }
                }
            }
        }
    }
}

TEST(UnitySheet, LinesOfOtherFormsAmongUsualOnes)
{
    // Lines that differ from the usual form somewhere, each read amid usual lines.
    const struct {
        const char* line;
        Sprite want;
    } cases[] = {
        {" a;1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a ;1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a\t;1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a\tb\rc;1;2;3;4", S("a\tb\rc", 1, 44, 3, 4)},
        {"a;123456789;2;3;4", S("a", 123456789, 44, 3, 4)},
        {"a;1;2;3;123456789", S("a", 1, -123456741, 3, 123456789)},
        {"a;-1;-2;3;4", S("a", -1, 48, 3, 4)},
        {"a;+1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a;1.5;2;3;4.5", S("a", 1, 44, 3, 4)},
        {"a; 1;2;3;4", S("a", 1, 44, 3, 4)},
        {"a;1;2 ;3;4", S("a", 1, 44, 3, 4)},
        {"a;1;2;3;4 ", S("a", 1, 44, 3, 4)},
        {"a;1;2;3;4 ;x", S("a", 1, 44, 3, 4)},
        {"a;1;2;3;4\r;x", S("a", 1, 44, 3, 4)},
        {"a;1;2;3;4\r", S("a", 1, 44, 3, 4)},
        {"a%;1;2;3;4", S("a%", 1, 44, 3, 4)},
        {"a%4;1;2;3;4", S("a%4", 1, 44, 3, 4)},
        {"a%4g;1;2;3;4", S("a%4g", 1, 44, 3, 4)},
        {"%%41;1;2;3;4", S("%A", 1, 44, 3, 4)},
        {"a%00b;1;2;3;4", S(std::string("a\0b", 3), 1, 44, 3, 4)},
        {"a:b#c;1;2;3;4", S("a:b#c", 1, 44, 3, 4)},
        {";1;2;3;4", S("", 1, 44, 3, 4)},
    };
    for (const auto& c : cases) {
        for (const std::string ending : {"\n", "\r\n"}) {
            for (const bool last : {false, true}) {
                const std::string text = SheetAround(c.line, ending, last);
                const FormatRead r = ReadExact(text);
                ASSERT_EQ(r.status, FormatRead::Read) << testing::PrintToString(text) << ": " << r.reason;
                EXPECT_EQ(r.descriptor.sprites, SpritesAround(c.want, last)) << testing::PrintToString(text);
            }
        }
    }
}

TEST(UnitySheet, LinesThatAreNoSpritesAmongUsualOnes)
{
    // A comment, a header and blank lines between usual lines give no sprite.
    for (const char* line : {"# a;1;2;3;4", ":pivotpoints=enabled;1;2;3;4", "", "   \t", "#"}) {
        for (const std::string ending : {"\n", "\r\n"}) {
            const std::string text = SheetAround(line, ending, false);
            const FormatRead r = ReadExact(text);
            ASSERT_EQ(r.status, FormatRead::Read) << testing::PrintToString(text) << ": " << r.reason;
            std::vector<Sprite> want = SpritesAround(S("", 0, 0, 0, 0), false);
            want.erase(want.begin() + 3);
            EXPECT_EQ(r.descriptor.sprites, want) << testing::PrintToString(text);
        }
    }
}

TEST(UnitySheet, FaultyLinesAmongUsualOnes)
{
    // The fault is found with the right line number after usual lines, whatever
    // follows on the next lines.
    const struct {
        const char* line;
        FormatRead::Status status;
        const char* reason;
    } cases[] = {
        {"a;1;2;3", FormatRead::Refused, "line 6: expected"},
        {"a;1;2", FormatRead::Refused, "line 6: expected"},
        {"a;1;2;3;;", FormatRead::Refused, "line 6: expected"},
        {"a;1;;3;4", FormatRead::Refused, "line 6: expected"},
        {"a;1;2;3;4x", FormatRead::Refused, "line 6: expected"},
        {"a;1;2;3;4\rx", FormatRead::Refused, "line 6: expected"},
        {"a;1;2;3x;4", FormatRead::Refused, "line 6: expected"},
        {"a name without fields", FormatRead::Refused, "line 6: expected"},
        {"a\x01;1;2;3;4", FormatRead::Refused, "line 6: a control character"},
        {"a\x7F;1;2;3;4", FormatRead::Refused, "line 6: a control character"},
        {"\xFF;1;2;3;4", FormatRead::Refused, "line 6: the sprite name is not UTF-8"},
        {"%FF;1;2;3;4", FormatRead::Refused, "line 6: the sprite name is not UTF-8"},
        {"\xE8%A7;1;2;3;4", FormatRead::Refused, "line 6: the sprite name is not UTF-8"},
        {"%E8\xA7;1;2;3;4", FormatRead::Refused, "line 6: the sprite name is not UTF-8"},
        {"a<b;1;2;3;4", FormatRead::NotThisFormat, ""},
        {"a name with a bell after thirty-two bytes\x07;1;2;3;4", FormatRead::Refused,
         "line 6: a control character"},
        {"a name with a byte after thirty-two: \xFF;1;2;3;4", FormatRead::Refused,
         "line 6: the sprite name is not UTF-8"},
        {"a name with an escape after thirty-two: %FF;1;2;3;4", FormatRead::Refused,
         "line 6: the sprite name is not UTF-8"},
        {"a name with an angle after forty-eight bytes, < ;1;2;3;4", FormatRead::NotThisFormat, ""},
    };
    for (const auto& c : cases) {
        for (const std::string ending : {"\n", "\r\n"}) {
            const std::string text = SheetAround(c.line, ending, false);
            const FormatRead r = ReadExact(text);
            EXPECT_EQ(r.status, c.status) << testing::PrintToString(text);
            EXPECT_TRUE(r.descriptor.sprites.empty());
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << testing::PrintToString(text) << r.reason;
        }
    }
}

TEST(UnitySheet, UsualLinesBeforeTheSizeAreStillPlaced)
{
    std::string text = ":format=40300\n";
    std::vector<Sprite> want;
    for (int i = 0; i < 6; ++i) {
        text += "a" + std::to_string(i) + ";1;" + std::to_string(i) + ";3;4; 0.5;0.5; 0;0;0;0\n";
        want.push_back(S("a" + std::to_string(i), 1, 46 - i, 3, 4));
    }
    text += ":size=100x50\n";
    for (int i = 0; i < 6; ++i) {
        text += "b" + std::to_string(i) + ";1;" + std::to_string(i) + ";3;4; 0.5;0.5; 0;0;0;0\n";
        want.push_back(S("b" + std::to_string(i), 1, 46 - i, 3, 4));
    }
    const FormatRead r = ReadExact(text);
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, want);
}

TEST(UnitySheet, TextWithoutItsHeaderIsNoSheet)
{
    const char* texts[] = {
        "",
        "a;1;2;3;4\n",                             // no header at all
        "# a comment\na;1;2;3;4\n",               // data before any :format=
        "# comment\n:size=10x10\na;1;2;3;4\n",    // no :format=
        ":format=new\n:size=10x10\na;1;2;3;4\n",  // :format= without a number
        "#!/bin/sh\necho hello\n",
        "# Makefile\nall:\n\tcc -o a a.c\n",
        ":format=40300\n:size=10x10\n<sprite n=\"a\"/>;1;2;3;4\n",  // '<' where a name would be
        "<?xml version=\"1.0\"?>\n:format=1\n",
    };
    for (const char* text : texts) {
        const FormatRead r = ReadExact(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << testing::PrintToString(text) << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

}  // namespace
