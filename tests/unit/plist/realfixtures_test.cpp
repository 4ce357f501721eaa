// The reader on real TexturePacker and Zwoptex descriptors.
#include "plist/plistfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"
#include "tests/unit/plist/plisttest.h"

namespace {

using testfiles::Fixture;

// Lines as the line reader counts them in a file without Ctrl-Z or zero bytes:
// the line feeds, plus one for a last line without a line feed.
int CountLines(const std::string& bytes)
{
    int lines = int(std::count(bytes.begin(), bytes.end(), '\n'));
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
}

TEST(RealDescriptors, RecordCounts)
{
    const struct {
        const char* file;
        int frames;         // frames in the descriptor
        bool packerLayout;  // 6-line header and 13-line blocks: one pseudo-record follows
    } cases[] = {
        {"blocks9ss.plist", 5, true},
        {"baseResource.plist", 47, true},
        {"CCControlColourPickerSpriteSheet.plist", 7, true},
        {"crystals.plist", 12, true},
        {"tcc_issue_1.plist", 3, true},
        {"heropk.plist", 43, true},
        {"grossini-aliases.plist", 14, false},
        {"grossini-generic.plist", 14, false},
        {"grossini.plist", 14, false},
        {"horse0.plist", 4, false},
        {"hero0.plist", 5, false},
    };
    for (const auto& c : cases) {
        const std::string bytes = testfiles::ReadAll(Fixture(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        const int lines = CountLines(bytes);
        const int records = int(ParseFile(Fixture(c.file)).size());
        EXPECT_EQ(records, (lines - 1) / 13) << c.file << " (" << lines << " lines)";
        if (c.packerLayout) {
            EXPECT_EQ(records, c.frames + 1) << c.file;
        }
    }
}

TEST(RealDescriptors, KnownFrames)
{
    const struct {
        const char* file;
        int index;
        Rec rec;
    } cases[] = {
        {"blocks9ss.plist", 0, {L"blocks9.png", 67, 55, 96, 96, false}},
        {"blocks9ss.plist", 1, {L"blocks9r.png", 67, 153, 96, 96, true}},
        {"blocks9ss.plist", 5, {L"", 0, 0, 0, 0, false}},
        {"baseResource.plist", 0, {L"cocos00.png", 325, 192, 37, 41, true}},
        {"tcc_issue_1.plist", 0, {L"tcc_grossini_dance_01.png", 2, 79, 51, 109, true}},
        {"tcc_issue_1.plist", 2, {L"tcc_grossini_dance_08.png", 2, 132, 51, 109, false}},
        {"CCControlColourPickerSpriteSheet.plist", 0, {L"colourPicker.png", 484, 2, 15, 15, false}},
        // "{{1, 167}, {39, 38}}": the space before "{39" leaves its brace, so w is 0.
        {"crystals.plist", 0, {L"crystals/0.png", 1, 167, 0, 38, true}},
        // Another layout: whatever stands at the pick positions.
        {"hero0.plist", 0, {L"\u4F4D\u56FE 1.png", 0, 0, 0, 0, false}},  // 位图 1.png, UTF-8 decoded
        {"hero0.plist", 1, {L"ger>0</in", 0, 0, 0, 0, false}},           // from <integer>0</integer>
        {"hero0.plist", 2, {L"ger>90</in", 0, 0, 0, 0, false}},
        {"horse0.plist", 0, {L"\u4F4D\u56FE 8.png", 0, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        const std::vector<Rec> records = ParseFile(Fixture(c.file));
        ASSERT_LT(size_t(c.index), records.size()) << c.file;
        EXPECT_EQ(records[size_t(c.index)], c.rec) << c.file << " #" << c.index;
    }
}

TEST(RealDescriptors, HeropkPseudoRecordKeepsTheLastSpritesFlag)
{
    const std::vector<Rec> records = ParseFile(Fixture("heropk.plist"));
    ASSERT_EQ(records.size(), 44u);
    EXPECT_EQ(records.back(), (Rec{L"", 0, 0, 0, 0, records[42].rotated}));
    EXPECT_TRUE(records[42].rotated);
}

TEST(RealDescriptors, CrLfFileEqualsItsLfTwin)
{
    const std::string crlf = testfiles::ReadAll(Fixture("CCControlColourPickerSpriteSheet.plist"));
    const size_t crs = size_t(std::count(crlf.begin(), crlf.end(), '\r'));
    ASSERT_GT(crs, 100u);
    ASSERT_EQ(crs, size_t(std::count(crlf.begin(), crlf.end(), '\n')));  // every line ends CR LF
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    const std::vector<Rec> fromCrLf = ParseFile(Fixture("CCControlColourPickerSpriteSheet.plist"));
    EXPECT_EQ(fromCrLf.size(), 8u);
    EXPECT_EQ(ParseBytes(lf), fromCrLf);
    // The line reader drops the carriage returns: no name ends in one.
    for (const Rec& r : fromCrLf) EXPECT_EQ(r.name.find(L'\r'), std::wstring::npos);
}

TEST(RealDescriptors, NoRealNameKeepsItsTags)
{
    for (const char* file : {"blocks9ss.plist", "baseResource.plist", "heropk.plist", "tcc_issue_1.plist"}) {
        const std::vector<Rec> records = ParseFile(Fixture(file));
        for (size_t k = 0; k + 1 < records.size(); ++k) {
            EXPECT_EQ(records[k].name.find(L'<'), std::wstring::npos) << file;
            EXPECT_EQ(records[k].name.substr(records[k].name.size() - 4), L".png") << file;
            EXPECT_GT(records[k].w, 0) << file;
            EXPECT_GT(records[k].h, 0) << file;
        }
    }
}

}  // namespace
