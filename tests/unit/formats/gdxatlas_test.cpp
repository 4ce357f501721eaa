// The libGDX / Spine atlas reader: both syntaxes, pages, offsets from the bottom,
// turns, indexes, the quirks of real files, and what it must refuse.
#include "formats/gdxatlas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/unit/formats/formattest.h"

namespace {

using formattest::Fixture;
using formattest::S;
using formattest::StatusName;

FormatRead Read(const std::string& text)
{
    return ReadGdxAtlas(text.data(), text.size());
}

// Read from a buffer of exactly the text's size: a byte read past its end is a
// fault the sanitizers see.
FormatRead ReadExact(const std::string& text)
{
    const std::vector<char> bytes(text.begin(), text.end());
    return ReadGdxAtlas(bytes.data(), bytes.size());
}

TEST(GdxAtlas, TheTwoExamplesOfTheFormatSayTheSame)
{
    const std::string older =
        "\nheroes.png\nsize: 128,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "hero/run\n  rotate: true\n  xy: 2, 10\n  size: 30, 40\n  orig: 40, 50\n  offset: 3, 6\n  index: 2\n";
    const std::string newer =
        "heroes.png\n\tsize: 128, 64\n\tpma: true\nhero/run\n\tindex: 2\n\tbounds: 2, 10, 30, 40\n"
        "\toffsets: 3, 6, 40, 50\n\trotate: 90\n";
    // Footprint 40 x 30 at (2, 10), turned counter-clockwise; pasted at (3, 4) on 40 x 50.
    const Sprite want = S("hero/run_2", 2, 10, 30, 40).Rotated(true).Trim(40, 50, 3, 4).Sequence("hero/run", 2);
    for (const std::string& text : {older, newer}) {
        const FormatRead r = Read(text);
        ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
        EXPECT_EQ(r.descriptor.reader, DescriptorReader::LibGdx);
        EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{want});
        EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
        EXPECT_EQ(r.descriptor.sprites[0].SheetWidth(), 40);
        EXPECT_EQ(r.descriptor.sprites[0].SheetHeight(), 30);
        EXPECT_TRUE(r.descriptor.statesRotation);
        EXPECT_TRUE(r.descriptor.statesSourceSize);
    }
}

TEST(GdxAtlas, OlderSyntaxWithOffsetsTurnsAndIndexes)
{
    const FormatRead r = Read(Fixture("gdx-old.atlas"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites,
              (std::vector<Sprite>{
                  S("hero/run_2", 2, 10, 30, 40).Rotated(true).Trim(40, 50, 3, 4).Sequence("hero/run", 2),
                  S("hero/run_3", 50, 2, 20, 24).Trim(24, 30, 1, 4).Sequence("hero/run", 3),
                  S("coin", 80, 2, 16, 16).Trim(16, 16, 0, 0),
                  S("ninepatch", 100, 2, 12, 12).Trim(12, 12, 0, 0),
              }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
}

TEST(GdxAtlas, NewerSyntaxWithTwoPagesCrlfAndNoLastLineFeed)
{
    const FormatRead r = Read(Fixture("gdx-new.atlas"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites,
              (std::vector<Sprite>{
                  S("hero/run_2", 2, 10, 30, 40).Rotated(true).Trim(40, 50, 3, 4).Sequence("hero/run", 2),
                  S("coin", 80, 2, 16, 16),  // no offsets: untrimmed, as far as the file says
                  S("sword", 1, 1, 8, 20).Rotated(true).Trim(10, 22, 0, 2).Page(1),
                  S("shield", 20, 1, 12, 14).Trim(14, 18, 1, 2).Page(1),
              }));
    EXPECT_EQ(r.descriptor.pages,
              (std::vector<DescriptorPage>{{"heroes.png", 128, 64}, {"items.png", 64, 32}}));
}

TEST(GdxAtlas, TurnsBothWaysAndRefusesWhatCannotBeShown)
{
    const struct {
        const char* rotate;
        bool rotated;
        bool counterClockwise;
    } turns[] = {
        {"true", true, true},  {"false", false, false}, {"90", true, true},    {"0", false, false},
        {"270", true, false},  {"-90", true, false},    {"450", true, true},   {"90.0", true, true},
        {"-0", false, false},  {"360", false, false},
    };
    for (const auto& t : turns) {
        const FormatRead r = Read(std::string("p.png\nsize: 10, 10\na\n  bounds: 1, 2, 3, 4\n  rotate: ") + t.rotate);
        ASSERT_EQ(r.status, FormatRead::Read) << t.rotate << ": " << r.reason;
        ASSERT_EQ(r.descriptor.sprites.size(), 1u);
        EXPECT_EQ(r.descriptor.sprites[0].rotated, t.rotated) << t.rotate;
        EXPECT_EQ(r.descriptor.sprites[0].counterClockwise, t.counterClockwise) << t.rotate;
    }
    for (const char* angle : {"180", "45", "-180", "sideways"}) {
        const FormatRead r = Read(std::string("p.png\nsize: 10, 10\na\n  bounds: 1, 2, 3, 4\n  rotate: ") + angle);
        EXPECT_EQ(r.status, FormatRead::Refused) << angle;
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_NE(r.reason.find("line 5"), std::string::npos) << r.reason;
    }
}

TEST(GdxAtlas, NumbersAreCutAndFieldsMayComeInAnyOrder)
{
    const FormatRead r = Read(
        "p.png\nsize: 64.9, 32\nb\nindex: 0\noffsets: 1.7, -0, 9, 9\nbounds: 2.5, 3.99, 7, 8\n"
        "c\n  offset: 2, 1\n  size: 4, 5\n  xy: 6, 7\n  rotate: false\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        S("b_0", 2, 3, 7, 8).Trim(9, 9, 1, 1).Sequence("b", 0),
                                        // offset without orig: the source is the trimmed size
                                        S("c", 6, 7, 4, 5).Trim(4, 5, 2, -1),
                                    }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"p.png", 64, 32}}));
}

TEST(GdxAtlas, SizeIsThePagesUntilTheFirstRegion)
{
    const FormatRead r = Read("p.png\nsize: 100, 50\nr\nsize: 3, 4\nxy: 1, 1\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"p.png", 100, 50}}));
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S("r", 1, 1, 3, 4)});
}

TEST(GdxAtlas, NamesKeepInnerSpacesUtf8AndRepeats)
{
    const FormatRead r = Read(
        "\xEF\xBB\xBFp.png\nformat: RGBA8888\n"
        "  two words  \n  xy: 1, 1\n  size: 2, 2\n"
        "\xE8\xA7\x92\xE8\x89\xB2/\xE5\x89\x91\n  xy: 3, 3\n  size: 2, 2\n"
        "same\n  xy: 5, 5\n  size: 1, 1\nsame\n  xy: 6, 6\n  size: 1, 1\n");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        S("two words", 1, 1, 2, 2),
                                        S("\xE8\xA7\x92\xE8\x89\xB2/\xE5\x89\x91", 3, 3, 2, 2),
                                        S("same", 5, 5, 1, 1),
                                        S("same", 6, 6, 1, 1),
                                    }));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"p.png", 0, 0}}));
}

TEST(GdxAtlas, FaultsOfAnAtlasAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"p.png\nsize: 8, 8\na\n  xy: 1\n", "line 4"},                       // too few numbers
        {"p.png\nsize: 8, 8\na\n  bounds: 1, 2, 3, x\n", "line 4"},          // no number
        {"p.png\nsize: 8, 8\na\n  xy: 1, 2\nb\nc\n  xy: 1, 2\n", "line 5"},  // a region without fields
        {"p.png\nsize: 8, 8\n\nnext.png\n\n", "line 4"},                     // a page with nothing
        {"p.png\nsize: 8, 8\na\n  xy: 1, 2\n\nkey: value\n", "line 6"},      // a field for a page name
        {"p.png\nsize: 8, 8\na\n  xy: 1, 2\nb\x01\n  xy: 1, 1\n", "line 5"}, // a control character
        {"p.png\nsize: 8, 8\n\xFF\xFE\n  xy: 1, 2\n", "line 3"},             // a name that is not UTF-8
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        EXPECT_EQ(r.status, FormatRead::Refused) << testing::PrintToString(c.text) << " " << StatusName(r.status);
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_NE(r.reason.find(c.line), std::string::npos) << r.reason;
    }
    const std::string longName(5000, 'n');
    const FormatRead r = Read("p.png\nsize: 8, 8\n" + longName + "\n  xy: 1, 1\n");
    EXPECT_EQ(r.status, FormatRead::Refused);
    EXPECT_NE(r.reason.find("5000"), std::string::npos) << r.reason;
}

// The text with each line feed made `ending`, the last one dropped where `last`.
std::string WithEndings(std::string text, const std::string& ending, bool last)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += ending;
        } else {
            out += c;
        }
    }
    if (!last) out += ending;
    return out;
}

TEST(GdxAtlas, RegionFieldsWhereverTheirLinesFall)
{
    // A region's lines and what they give; read with the page name padded to every
    // place in a 16-byte block, with LF and CR LF line ends, and both before another
    // region and last in the file without a final line feed.
    const struct {
        const char* lines;
        Sprite want;
    } cases[] = {
        {"r\n  xy: 1, 2\n  size: 3, 4", S("r", 1, 2, 3, 4)},
        {"r\n  xy:1,2\n    size:   3 ,4  ", S("r", 1, 2, 3, 4)},
        {"r\n\txy:\t-5,\t0\n\tsize: 3, 4 \t", S("r", -5, 0, 3, 4)},
        {"r\n  xy : 1, 2\n  size: 3, 4", S("r", 1, 2, 3, 4)},
        {"r\n  xy: 999999999, -999999999\n  size: 1, 1", S("r", 999999999, -999999999, 1, 1)},
        {"r\n  xy: 2147483647, -2147483648\n  size: 2147483648, -99999999999", S("r", INT_MAX, INT_MIN, INT_MAX, INT_MIN)},
        {"r\n  xy: 1.9, -2.9\n  size: 03, 4e0", S("r", 1, -2, 3, 4)},
        {"r\n  rotate: true \n  xy: 1, 2\n  size: 3, 4\n  orig: 10, 12\n  offset: 2, 5\n  index: 7",
         S("r_7", 1, 2, 3, 4).Rotated(true).Trim(10, 12, 2, 3).Sequence("r", 7)},
        {"r\n  rotate:false\n  index: -1\n  xy: 0, 0\n  size: 1, 1", S("r", 0, 0, 1, 1)},
        {"r\n  index: 2147483647\n  xy: 0, 0\n  size: 1, 1",
         S("r_2147483647", 0, 0, 1, 1).Sequence("r", INT_MAX)},
        {"a name longer than sixteen bytes\n\tbounds: 1234, 1234, 1234, 1234\n\toffsets: 1, 2, 1240, 1250",
         S("a name longer than sixteen bytes", 1234, 1234, 1234, 1234).Trim(1240, 1250, 1, 14)},
        {"r\n  bounds: 1, 2, 3, 4\n  rotate: 270\n  split: 1, 1, 1, 1", S("r", 1, 2, 3, 4).Rotated(false)},
    };
    for (const auto& c : cases) {
        for (size_t pad = 0; pad < 16; ++pad) {
            for (const char* ending : {"\n", "\r\n"}) {
                for (const bool last : {false, true}) {
                    const std::string text = WithEndings(std::string(pad, 'p') + ".png\nsize: 64, 64\n" + c.lines +
                                                             (last ? "" : "\nz\n  xy: 9, 9\n  size: 1, 1"),
                                                         ending, last);
                    const FormatRead r = ReadExact(text);
                    ASSERT_EQ(r.status, FormatRead::Read) << testing::PrintToString(text) << ": " << r.reason;
                    std::vector<Sprite> want{c.want};
                    if (!last) want.push_back(S("z", 9, 9, 1, 1));
                    EXPECT_EQ(r.descriptor.sprites, want) << testing::PrintToString(text);
                }
            }
        }
    }
}

TEST(GdxAtlas, FaultyRegionFieldsWhereverTheirLinesFall)
{
    const char* cases[] = {
        "r\n  xy: 1, 2, 3",
        "r\n  xy: 1 2",
        "r\n  xy: 1, x2",
        "r\n  xy: 1,",
        "r\n  index: 1, 2",
        "r\n  rotate: maybe",
        "r\n  rotate: 45",
        "r\n  rotate: true 90",
        "r\n  rotate: false,",
        "r\n  bounds: 1, 2, 3",
    };
    for (const char* lines : cases) {
        for (size_t pad = 0; pad < 16; ++pad) {
            for (const char* ending : {"\n", "\r\n"}) {
                for (const bool last : {false, true}) {
                    const std::string text = WithEndings(std::string(pad, 'p') + ".png\nsize: 64, 64\nfirst\n  xy: 0, 0\n" +
                                                             lines + (last ? "" : "\nz\n  xy: 9, 9"),
                                                         ending, last);
                    const FormatRead r = ReadExact(text);
                    EXPECT_EQ(r.status, FormatRead::Refused) << testing::PrintToString(text);
                    EXPECT_NE(r.reason.find("line 6:"), std::string::npos) << testing::PrintToString(text) << r.reason;
                }
            }
        }
    }
}

// The text of an atlas with a page, the region lines given, then (unless `tail` is
// 0) a region with a name of `tail` bytes, so that every length of text follows
// the given lines; each line feed made `ending`.
std::string WithTail(const std::string& lines, size_t tail, const std::string& ending)
{
    std::string text = "p.png\nsize: 64, 64\n" + lines;
    if (tail > 0) text += "\n" + std::string(tail, 'z') + "\n  xy: 9, 9\n  size: 1, 1";
    return WithEndings(text, ending, true);
}

TEST(GdxAtlas, RegionsInThePackersLayoutAndAroundIt)
{
    // Regions as the packers lay them out, and with every kind of line that leaves
    // that layout or the packers' form of a line: each read with every length of
    // text after it (the quick readings need some), with LF and CR LF line ends.
    const std::string layout = "  rotate: false\n  xy: 1, 2\n  size: 3, 4\n  orig: 5, 6\n  offset: 1, 1\n  index: -1";
    const Sprite plain = S("r", 1, 2, 3, 4).Trim(5, 6, 1, 1);
    const struct {
        std::string lines;
        std::vector<Sprite> want;
    } cases[] = {
        {"r\n" + layout, {plain}},
        {"r\n  rotate: true\n  xy: 12345678, 1234567\n  size: 123456, 12345\n  orig: 1234, 123\n"
         "  offset: 12, 1\n  index: 7",
         {S("r_7", 12345678, 1234567, 123456, 12345).Rotated(true).Trim(1234, 123, 12, -12223).Sequence("r", 7)}},
        {"r\n  rotate: false\n  xy: 123456789, 987654321\n  size: 2147483648, -2147483649\n  orig: 1, 1\n"
         "  offset: 0, 0\n  index: -1",
         {S("r", 123456789, 987654321, INT_MAX, INT_MIN).Trim(1, 1, 0, INT_MAX)}},
        {"r\n  rotate: false\n  xy: -1, -22\n  size: 3, 4\n  orig: 5, 6\n  offset: -333, -4444\n  index: -5",
         {S("r", -1, -22, 3, 4).Trim(5, 6, -333, 4446)}},
        {"r\n  rotate: false\n  xy: -0, 0\n  size: -0, -0\n  orig: 0, 0\n  offset: 0, -0\n  index: 0",
         {S("r_0", 0, 0, 0, 0).Trim(0, 0, 0, 0).Sequence("r", 0)}},
        {"r\n  rotate:true\n  xy:1,2\n  size: 3,4\n  orig:5, 6\n  offset: 1,1\n  index:2",
         {S("r_2", 1, 2, 3, 4).Rotated(true).Trim(5, 6, 1, 1).Sequence("r", 2)}},
        {"r\n  rotate:  false \n  xy: 1,  2\n  size: 3 , 4\n  orig:\t5,\t6\n  offset: 1, 1  \n  index:  -1", {plain}},
        {"r\n  rotate: false\n  xy: 1.5, 2\n  size: 3, 4e0\n  orig: 5, 6\n  offset: 1\r, 1\n  index: -1", {plain}},
        {"r\n\trotate: false\n\txy: 1, 2\n\tsize: 3, 4\n\torig: 5, 6\n\toffset: 1, 1\n\tindex: -1", {plain}},
        {"r\nrotate: false\nxy: 1, 2\nsize: 3, 4\norig: 5, 6\noffset: 1, 1\nindex: -1", {plain}},
        {"r\n        rotate: false\n        xy: 1, 2\n        size: 3, 4\n        orig: 5, 6\n"
         "        offset: 1, 1\n        index: -1",
         {plain}},
        {"r\n         rotate: false\n         xy: 1, 2\n         size: 3, 4\n         orig: 5, 6\n"
         "         offset: 1, 1\n         index: -1",
         {plain}},
        {"a\n" + layout + "\nb\n    rotate: true\n    xy: 5, 6\n    size: 7, 8\n    orig: 7, 8\n    offset: 0, 0\n"
                          "    index: 3\nc\n" + layout,
         {S("a", 1, 2, 3, 4).Trim(5, 6, 1, 1), S("b_3", 5, 6, 7, 8).Rotated(true).Trim(7, 8, 0, 0).Sequence("b", 3),
          S("c", 1, 2, 3, 4).Trim(5, 6, 1, 1)}},
        {"r\n" + layout + "\n  pad: 1, 2, 3, 4\n  xy: 7, 8", {S("r", 7, 8, 3, 4).Trim(5, 6, 1, 1)}},
        {"r\n  rotate: false\n  xy: 1, 2\n  size: 3, 4\n  offset: 1, 1\n  index: -1",
         {S("r", 1, 2, 3, 4).Trim(3, 4, 1, -1)}},
        {"r\n  rotate: false\n  xy: 1, 2\n  split: 1, 1, 1, 1\n  size: 3, 4\n  orig: 5, 6\n  offset: 1, 1\n"
         "  index: -1",
         {plain}},
        {"r\n  xy: 1, 2\n  rotate: true\n  size: 3, 4\n  orig: 5, 6\n  index: -1\n  offset: 1, 1",
         {S("r", 1, 2, 3, 4).Rotated(true).Trim(5, 6, 1, 1)}},
        {"r\n  rotate: 90\n  xy: 1, 2\n  size: 3, 4\n  orig: 5, 6\n  offset: 1, 1\n  index: -1",
         {S("r", 1, 2, 3, 4).Rotated(true).Trim(5, 6, 1, 1)}},
        {"r\n  rotate: false\n  xy: 1234567, 1234567\n  size: 12345678,12345678\n  orig: 5, 6\n  offset: 1, 1\n"
         "  index: -1",
         {S("r", 1234567, 1234567, 12345678, 12345678).Trim(5, 6, 1, -12345673)}},
        {"r\nbounds: 1, 2, 3, 4\noffsets: 1, 1, 5, 6\nrotate: 270\nindex: 4",
         {S("r_4", 1, 2, 3, 4).Rotated(false).Trim(5, 6, 1, 1).Sequence("r", 4)}},
        {"r\n  bounds: 12345678, 1, 1234567, 12\n  offsets: -1, -2, 3, 4",
         {S("r", 12345678, 1, 1234567, 12).Trim(3, 4, -1, -6)}},
    };
    for (const auto& c : cases) {
        for (const char* ending : {"\n", "\r\n"}) {
            for (size_t tail = 0; tail <= 240; ++tail) {
                const std::string text = WithTail(c.lines, tail, ending);
                const FormatRead r = ReadExact(text);
                ASSERT_EQ(r.status, FormatRead::Read) << testing::PrintToString(text) << ": " << r.reason;
                std::vector<Sprite> want = c.want;
                if (tail > 0) want.push_back(S(std::string(tail, 'z'), 9, 9, 1, 1));
                ASSERT_EQ(r.descriptor.sprites, want) << testing::PrintToString(text);
            }
        }
    }
}

TEST(GdxAtlas, FaultyLinesInThePackersLayout)
{
    // Each stands fifth, after the name and the rotate line of a region in the
    // packers' layout, with every length of text after it.
    const char* cases[] = {
        "  xy: 1, 2, 3",   "  xy: 1 2",         "  xy: 12a, 3",      "  xy: 1, 2a",
        "  xy: 1,",        "  xy: ,1",          "  xy: 1, - 2",      "  size: 3, 4 5",
        "  orig: 1; 2",    "  offset: -, 1",    "  index: 1, 2",     "  index: --1",
        "  rotate: maybe", "  rotate: truex",   "  rotate: 45",      "  bounds: 1, 2, 3",
    };
    for (const char* line : cases) {
        for (const char* ending : {"\n", "\r\n"}) {
            for (size_t tail = 0; tail <= 240; tail += 7) {
                const std::string text =
                    WithTail(std::string("r\n  rotate: false\n") + line + "\n  size: 3, 4", tail, ending);
                const FormatRead r = ReadExact(text);
                EXPECT_EQ(r.status, FormatRead::Refused) << testing::PrintToString(text);
                EXPECT_NE(r.reason.find("line 5:"), std::string::npos) << testing::PrintToString(text) << r.reason;
            }
        }
    }
}

TEST(GdxAtlas, TextWithoutTheStructureIsNoAtlas)
{
    const char* texts[] = {
        "",
        "\n\n",
        "just one line",
        "title\n\nsize: 10, 10\n",             // a page ends before any field
        "title\nAuthor: me\n",                  // no field libGDX knows
        "title\nsize: big\n",                   // a known key, but no value of its form
        "title\nformat: markdown\n",            // a value no atlas writes
        "title\nline two\nline three\n",        // regions without fields
        "key: value\nsize: 1, 1\n",             // the first line is no page name
        "<?xml version=\"1.0\"?>\nsize: 1, 1\na\n  xy: 1, 1\n",
        "p.png\nsize: 1, 1\n<a>\n  xy: 1, 1\n",  // '<' in a region name, whatever came before
        "p.png\nsize: 1, 1\na\n  xy: 1, 1\n\n<p>\nsize: 1, 1\n",
    };
    for (const char* text : texts) {
        const FormatRead r = ReadExact(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << testing::PrintToString(text) << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
}

}  // namespace

namespace {

// Large atlases, read in parts: regions r<from>... as packers write them, in the
// older syntax (fields indented by two spaces) or the newer (by a tab), and the
// sprites they give.
std::string Regions(int from, int count, bool newer)
{
    std::string out;
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i), w = std::to_string(1 + i % 13),
                          h = std::to_string(2 + i % 5);
        const std::string sw = std::to_string(3 + i % 13);
        if (newer)
            out += "r" + n + "\n\tbounds: " + n + ", " + std::to_string(i % 7) + ", " + w + ", " + h +
                   "\n\toffsets: 1, 0, " + sw + ", " + h + "\n";
        else
            out += "r" + n + "\n  rotate: false\n  xy: " + n + ", " + std::to_string(i % 7) +
                   "\n  size: " + w + ", " + h + "\n  orig: " + sw + ", " + h +
                   "\n  offset: 1, 0\n  index: -1\n";
    }
    return out;
}

std::vector<Sprite> RegionSprites(int from, int count, int page)
{
    std::vector<Sprite> out;
    for (int i = from; i < from + count; ++i)
        out.push_back(S("r" + std::to_string(i), i, i % 7, 1 + i % 13, 2 + i % 5)
                          .Trim(3 + i % 13, 2 + i % 5, 1, 0)
                          .Page(page));
    return out;
}

const std::string kPageHead =
    "sheet.png\nsize: 4096, 4096\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
constexpr int kRegions = 8000;  // about 600 KB in the older syntax: read in parts

void ExpectSprites(const FormatRead& r, const std::vector<Sprite>& expected, const std::string& what)
{
    ASSERT_EQ(r.status, FormatRead::Read) << what << ": " << r.reason;
    ASSERT_EQ(r.descriptor.sprites.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(r.descriptor.sprites[i], expected[i]) << what << ", " << i;
}

}  // namespace

TEST(GdxAtlas, LargeAtlasesReadRightInParts)
{
    const std::vector<Sprite> all = RegionSprites(0, kRegions, 0);
    for (const bool newer : {false, true}) {
        const std::string text = kPageHead + Regions(0, kRegions, newer);
        ExpectSprites(Read(text), all, newer ? "newer" : "older");
        std::string crlf;
        for (const char c : text) {
            if (c == '\n') crlf.push_back('\r');
            crlf.push_back(c);
        }
        ExpectSprites(ReadExact(crlf), all, newer ? "newer, CR LF" : "older, CR LF");
    }
}

TEST(GdxAtlas, LargeAtlasOfPagesWhereverThePartsMeet)
{
    // Two pages, the second without fields before its first region. The first
    // page's last region gets a longer name until the middle of the text has
    // fallen on each of the last bytes of the first page and the first of the
    // second: wherever the second part starts (at the second page's first region
    // at the latest), the pages and their sprites are those of the file.
    const int half = kRegions / 2;
    const std::string first = kPageHead + Regions(0, half, false);
    const std::string rest = "\nmore.png\n" + Regions(half, half, false);
    std::vector<Sprite> expected = RegionSprites(0, half, 0);
    expected.push_back(S("", 1, 2, 3, 4));  // the first page's last region, named below
    const std::vector<Sprite> more = RegionSprites(half, half, 1);
    expected.insert(expected.end(), more.begin(), more.end());
    // With the last region of `bytes` bytes, the first page ends at first + bytes;
    // the middle falls 40 bytes before that end to 10 after it for these lengths.
    const std::string lastFields = "\n  xy: 1, 2\n  size: 3, 4\n";
    const long base = long(rest.size()) - long(first.size()) - long(lastFields.size());
    ASSERT_GT(base, 30);
    for (long bytes = base - 20; bytes <= base + 80; ++bytes) {
        const std::string lastName = "last" + std::string(size_t(bytes) - 4, 'x');
        expected[size_t(half)] = S(lastName, 1, 2, 3, 4);
        const FormatRead r = Read(first + lastName + lastFields + rest);
        ExpectSprites(r, expected, "last name of " + std::to_string(bytes) + " bytes");
        EXPECT_EQ(r.descriptor.pages,
                  (std::vector<DescriptorPage>{{"sheet.png", 4096, 4096}, {"more.png", 0, 0}}));
    }
}

TEST(GdxAtlas, LargeAtlasesSayTheFirstFaultWhereverItLies)
{
    const int quarter = kRegions / 4;
    const std::string head = kPageHead;  // 5 lines
    const int headLines = 5, regionLines = 7;
    const std::string bad = "bad\n  xy: 1, x\n";  // its second line is the fault
    const std::string early = Regions(0, quarter, false) + bad + Regions(quarter, quarter, false);
    const std::string late =
        Regions(2 * quarter, quarter, false) + bad + Regions(3 * quarter, quarter, false);
    const std::string clean = Regions(0, 2 * quarter, false),
                      cleanLate = Regions(2 * quarter, 2 * quarter, false);
    const int earlyLine = headLines + quarter * regionLines + 2;
    const int lateLine = headLines + 3 * quarter * regionLines + 2;
    const struct {
        const char* what;
        std::string text;
        FormatRead::Status status;
        std::string reason;
    } cases[] = {
        {"first half", head + early + cleanLate, FormatRead::Refused,
         "line " + std::to_string(earlyLine) + ":"},
        {"second half", head + clean + late, FormatRead::Refused, "line " + std::to_string(lateLine) + ":"},
        {"both halves", head + early + late, FormatRead::Refused, "line " + std::to_string(earlyLine) + ":"},
        {"markup in the second half",
         head + clean + Regions(2 * quarter, quarter, false) + "<r>\n  xy: 1, 2\n", FormatRead::NotThisFormat,
         ""},
    };
    for (const auto& c : cases) {
        const FormatRead r = Read(c.text);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
        EXPECT_EQ(r.reason.substr(0, c.reason.size()), c.reason) << c.what << ": " << r.reason;
        EXPECT_TRUE(r.descriptor.sprites.empty()) << c.what;
    }
}
