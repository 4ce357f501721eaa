// The Godot and Egret2D readers (JSON): their fields, pages, trims, and what they
// must leave to other readers or refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/egretsheet.h"
#include "formats/godotsheet.h"
#include "tests/unit/formats/formattest.h"

namespace {

using formattest::Fixture;
using formattest::S;

// Hands over the bytes with their length and returns the reader's status, reason and descriptor
// untouched.
FormatRead Godot(const std::string& text)
{
    return ReadGodotSheet(text.data(), text.size());
}

FormatRead Egret(const std::string& text)
{
    return ReadEgretSheet(text.data(), text.size());
}

TEST(GodotSheet, TheExampleOfTheFormat)
{
    const FormatRead r = Godot(
        R"({"textures": [{"image": "heroes.png", "size": {"w": 128, "h": 64},
  "sprites": [{"filename": "hero/run_02", "region": {"x": 2, "y": 10, "w": 30, "h": 40},
               "margin": {"x": 3, "y": 4, "w": 10, "h": 10}}]}]})");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::Godot);
    // The source size is derived, not stated: region plus margin gives 30+10=40 by 40+10=50, and
    // the margin's x and y become the trim's left 3 and top 4.
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S("hero/run_02", 2, 10, 30, 40).Trim(40, 50, 3, 4)});
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 128, 64}}));
    EXPECT_FALSE(r.descriptor.statesRotation);
    EXPECT_TRUE(r.descriptor.statesSourceSize);
}

TEST(GodotSheet, MarginsAndTwoTextures)
{
    const FormatRead r = Godot(Fixture("godot.tpsheet"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    // The trim of coin, equal to its own 16 by 16, is not the same as gem having none: a sprite
    // that fills its source can still carry one. Page(1) is an index into pages, so sword and gem
    // belong to items.png.
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        S("hero/run_02", 2, 10, 30, 40).Trim(40, 50, 3, 4),
                                        S("coin", 50, 2, 16, 16).Trim(16, 16, 0, 0),
                                        S("sword \"long\"", 1, 1, 8, 20).Trim(11, 22, 1, 0).Page(1),
                                        S("gem", 20, 1, 6, 6).Page(1),
                                    }));
    EXPECT_EQ(r.descriptor.pages,
              (std::vector<DescriptorPage>{{"heroes.png", 128, 64}, {"items.png", 64, 32}}));
}

TEST(GodotSheet, AnUnnamedSheetAndCutNumbers)
{
    // The independent packer leaves "image" empty.
    const FormatRead r = Godot(
        R"({"textures":[{"image":"","size":{"w":10.9,"h":-0},"sprites":[
            {"filename":"a","region":{"x":1.5,"y":2.99,"w":3,"h":4e0},"margin":{"x":0,"y":0,"w":0.5,"h":1}},
            {"region":{"x":1,"y":1,"w":1,"h":1}},
            7, [1]]}]})");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    // Fractions are cut, not rounded: 2.99 gives 2. The margin width 0.5 adds nothing, so the
    // source is 3 wide and 4+1=5 high. A sprite with no filename stays, with an empty name, and
    // has no trim for want of a margin; the number 7 and the list [1] are skipped without spoiling
    // the sheet.
    EXPECT_EQ(r.descriptor.sprites,
              (std::vector<Sprite>{S("a", 1, 2, 3, 4).Trim(3, 5, 0, 0), S("", 1, 1, 1, 1)}));
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"", 10, 0}}));
}

TEST(GodotSheet, OtherJsonIsLeftAndBrokenSheetsAreRefused)
{
    // None of these texts reaches a "sprites" list inside a "textures" list, so the reader leaves
    // them to others. That holds for the last one too, though it breaks off: broken JSON is
    // refused once the format is recognised, not before.
    for (const char* text : {
             "", "[]", "{}", "not json",
             R"({"textures":[{"image":"a.png","frames":[{"filename":"a","frame":{"x":1,"y":1,"w":1,"h":1}}]}]})",
             R"({"frames":{"a":{"frame":{"x":1,"y":1,"w":1,"h":1}}}})",
             R"({"textures":{"sprites":[]}})",
             R"({"textures":[{"image":"a.png"} )",
         }) {
        const FormatRead r = Godot(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << text;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
    // The brackets balance, so this is well-formed JSON and the depth of 100 nested lists is what
    // gets it refused; the single [1] in the test above is merely skipped.
    const std::string deep = R"({"textures":[{"sprites":[)" + std::string(100, '[') + std::string(100, ']') + "]}]}";
    for (const std::string& text : {
             std::string(R"({"textures":[{"image":"a.png","sprites":[{"filename":"a","region":{"x":1)"),
             std::string(R"({"textures":[{"sprites":[{"filename":")") + std::string(5000, 'n') + "\"}]}]}",
             deep,
         }) {
        const FormatRead r = Godot(text);
        EXPECT_EQ(r.status, FormatRead::Refused) << text.substr(0, 80);
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST(EgretSheet, TheExampleOfTheFormat)
{
    const FormatRead r = Egret(
        R"({"file": "heroes.png", "frames": {
  "hero_run_02": {"x": 2, "y": 10, "w": 30, "h": 40, "offX": 3, "offY": 4, "sourceW": 40, "sourceH": 50}}})");
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    EXPECT_EQ(r.descriptor.reader, DescriptorReader::Egret2D);
    // Here the source size is stated outright as sourceW and sourceH, so 40 and 50 are taken as
    // they are, with no adding up as for Godot's margins.
    EXPECT_EQ(r.descriptor.sprites, std::vector<Sprite>{S("hero_run_02", 2, 10, 30, 40).Trim(40, 50, 3, 4)});
    EXPECT_EQ(r.descriptor.pages, (std::vector<DescriptorPage>{{"heroes.png", 0, 0}}));
    EXPECT_FALSE(r.descriptor.statesRotation);
    EXPECT_TRUE(r.descriptor.statesSourceSize);
}

TEST(EgretSheet, OffsetsSourceSizesAndOrder)
{
    const FormatRead r = Egret(Fixture("egret.json"));
    ASSERT_EQ(r.status, FormatRead::Read) << r.reason;
    // A trim may have offsets of 0, as half has: its source is 14 wide against its own 10. The
    // last sprite starts at 1 and is 5 wide in a source of 5, so it passes the edge, and those
    // numbers are expected as they stand. Comparing vectors also checks the order.
    EXPECT_EQ(r.descriptor.sprites, (std::vector<Sprite>{
                                        S("hero_run_02", 2, 10, 30, 40).Trim(40, 50, 3, 4),
                                        S("coin", 50, 2, 16, 16),
                                        S("half", 70, 2, 10, 12).Trim(14, 12, 0, 0),
                                        S("\xC3\x84", 1, 0, 5, 5).Trim(5, 5, 1, 0),
                                    }));
}

TEST(EgretSheet, OtherJsonIsLeftAndBrokenSheetsAreRefused)
{
    for (const char* text : {
             "", "{}", "[1]", "file frames",
             R"({"frames":{"a":{"x":1,"y":1,"w":1,"h":1}}})",                      // no "file"
             R"({"file":7,"frames":{"a":{"x":1,"y":1,"w":1,"h":1}}})",             // "file" no string
             R"({"file":"a.png","frames":[{"x":1,"y":1,"w":1,"h":1}]})",           // frames no object
             R"({"file":"a.png","frames":{"a":{"frame":{"x":1,"y":1,"w":1,"h":1}}}})",  // not flat
             R"({"file":"a.png",)",                                               // broken before "frames"
         }) {
        const FormatRead r = Egret(text);
        EXPECT_EQ(r.status, FormatRead::NotThisFormat) << text;
        EXPECT_TRUE(r.descriptor.sprites.empty());
    }
    for (const std::string& text : {
             // Both keys have been seen when this text breaks off, so it is refused, although
             // "frames" came first. Sprite a was complete by then and must still be dropped.
             std::string(R"({"frames":{"a":{"x":1,"y":1,"w":1,"h":1}},"file":"a.png",)"),
             std::string(R"({"file":"a.png","frames":{"a":{"x":1)"),
             std::string(R"({"file":"a.png","frames":{")") + std::string(5000, 'n') + R"(":{"x":1}}})",
         }) {
        const FormatRead r = Egret(text);
        EXPECT_EQ(r.status, FormatRead::Refused) << text.substr(0, 80);
        EXPECT_TRUE(r.descriptor.sprites.empty());
        EXPECT_FALSE(r.reason.empty());
    }
}

}  // namespace
