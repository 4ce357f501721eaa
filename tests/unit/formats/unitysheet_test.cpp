// The Unity .tpsheet reader: y from the bottom, escaped names, the header it needs,
// and what it must refuse.
#include "formats/unitysheet.h"

#include <gtest/gtest.h>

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
        const FormatRead r = Read(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << testing::PrintToString(text) << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

}  // namespace
