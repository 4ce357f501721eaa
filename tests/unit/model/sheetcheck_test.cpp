// CheckSheet: each kind of problem on a small hand-made sheet, a clean sheet, and
// what the pseudo-record and a missing sheet size change.
#include "model/sheetcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/records.h"

namespace {

Sprite WithAliases(Sprite sprite, std::vector<std::string> aliases)
{
    sprite.aliases = std::move(aliases);
    return sprite;
}

Descriptor Frames(std::vector<Sprite> sprites)
{
    Descriptor d;
    d.reader = DescriptorReader::PlistKeys;
    d.format = 3;
    d.sprites = std::move(sprites);
    return d;
}

// kind, frame, other: what a problem says, in one comparable value.
using Finding = std::tuple<SheetProblem::Kind, size_t, size_t>;

std::vector<Finding> Findings(const SheetCheck& check)
{
    std::vector<Finding> out;
    for (const SheetProblem& p : check.problems) {
        const bool hasOther = p.kind == SheetProblem::DuplicateName ||
                              p.kind == SheetProblem::AliasNamesFrame || p.kind == SheetProblem::Overlap;
        out.emplace_back(p.kind, p.frame, hasOther ? p.other : 0);
    }
    return out;
}

// A 64 x 32 sheet whose frames touch but never overlap; rotated and trimmed ones
// included, every trim inside its source.
std::vector<Sprite> CleanFrames()
{
    return {
        MakeSprite("a.png", 0, 0, 10, 32, false, Trim(12, 32, 2, 0)),
        MakeSprite("b.png", 10, 0, 32, 20, true),  // covers columns 10..29, rows 0..31
        WithAliases(MakeSprite("c.png", 30, 0, 34, 32), {"c-again.png"}),
    };
}

TEST(CheckSheet, ACleanSheetHasNoProblem)
{
    const SheetCheck check = CheckSheet(Frames(CleanFrames()), SheetSize{64, 32});
    EXPECT_EQ(Findings(check), std::vector<Finding>{});
    EXPECT_EQ(check.overlapsNotListed, 0u);
}

TEST(CheckSheet, EveryKindOfProblem)
{
    using K = SheetProblem;
    std::vector<Sprite> frames = CleanFrames();
    frames.push_back(MakeSprite("", 0, 40, 1, 1));                  // 3: empty name, outside
    frames.push_back(MakeSprite("b.png", 0, 0, 0, 4));              // 4: duplicate, no pixels
    frames.push_back(MakeSprite("wide.png", 60, 0, 5, 1));          // 5: outside, overlaps 2
    frames.push_back(MakeSprite("turned.png", 0, 30, 1, 3, true));  // 6: overlaps 0 (3 columns, 1 row)
    frames.push_back(
        MakeSprite("t.png", -1, 0, 4, 4, false, Trim(4, 4, 1, 0)));  // 7: outside, trim, overlaps 0
    frames.push_back(WithAliases(MakeSprite("al.png", 0, 0, 0, 0), {"x", "a.png", "al.png"}));  // 8
    const SheetCheck check = CheckSheet(Frames(frames), SheetSize{64, 32});
    EXPECT_EQ(Findings(check), (std::vector<Finding>{
                                   {K::Overlap, 0, 6},
                                   {K::Overlap, 0, 7},
                                   {K::Overlap, 2, 5},
                                   {K::EmptyName, 3, 0},
                                   {K::OutsideSheet, 3, 0},
                                   {K::DuplicateName, 4, 1},
                                   {K::NoPixels, 4, 0},
                                   {K::OutsideSheet, 5, 0},
                                   {K::OutsideSheet, 7, 0},
                                   {K::TrimOutsideSource, 7, 0},
                                   {K::NoPixels, 8, 0},
                                   {K::AliasNamesFrame, 8, 0},
                               }));
    // The areas: the frame's pixels when outside, the shared pixels of an overlap.
    for (const SheetProblem& p : check.problems) {
        if (p.kind == K::OutsideSheet && p.frame == 5) {
            EXPECT_EQ(std::make_tuple(p.x0, p.y0, p.x1, p.y1), std::make_tuple(60, 0, 65, 1));
        }
        if (p.kind == K::Overlap && p.frame == 0 && p.other == 6) {
            EXPECT_EQ(std::make_tuple(p.x0, p.y0, p.x1, p.y1), std::make_tuple(0, 30, 3, 31));
        }
        if (p.kind == K::AliasNamesFrame) {
            EXPECT_EQ(p.alias, 1u);  // "a.png"; "al.png" is its own name
        }
    }
}

TEST(CheckSheet, TrimEdges)
{
    // Trimmed 4 x 4 frames in an 8 x 6 source: right at each edge is inside.
    const struct {
        int left, top;
        bool outside;
    } cases[] = {{0, 0, false}, {4, 2, false}, {5, 0, true}, {0, 3, true}, {-1, 0, true}, {0, -1, true}};
    for (const auto& c : cases) {
        const Descriptor d = Frames({MakeSprite("t", 0, 0, 4, 4, false, Trim(8, 6, c.left, c.top))});
        EXPECT_EQ(CheckSheet(d, SheetSize{4, 4}).problems.size(), c.outside ? 1u : 0u)
            << c.left << "," << c.top;
    }
}

TEST(CheckSheet, DuplicatesAndAliasesName)
{
    using K = SheetProblem;
    // Three frames of one name: the later two name the first. An alias that is its
    // own frame's name names the frame's namesake.
    const Descriptor d = Frames({MakeSprite("n", 0, 0, 1, 1), MakeSprite("n", 1, 0, 1, 1),
                                 WithAliases(MakeSprite("n", 2, 0, 1, 1), {"n"}),
                                 WithAliases(MakeSprite("m", 3, 0, 1, 1), {"m", "m2"})});
    EXPECT_EQ(Findings(CheckSheet(d, SheetSize{4, 1})), (std::vector<Finding>{
                                                            {K::DuplicateName, 1, 0},
                                                            {K::DuplicateName, 2, 0},
                                                            {K::AliasNamesFrame, 2, 0},
                                                        }));
}

TEST(CheckSheet, ThePseudoRecordIsNoFrameAndTheSizeMayBeUnknown)
{
    using K = SheetProblem;
    Descriptor d = Frames({MakeSprite("a", 0, 0, 100, 100), MakeSprite("", 0, 0, 0, 0)});
    d.reader = DescriptorReader::Positional;
    d.lastIsPseudoRecord = true;
    EXPECT_EQ(Findings(CheckSheet(d, SheetSize{50, 50})), (std::vector<Finding>{{K::OutsideSheet, 0, 0}}));
    // Without the sheet's size only its left and top edges are known.
    EXPECT_EQ(Findings(CheckSheet(d, std::nullopt)), std::vector<Finding>{});
    d.sprites[0].x = -1;
    EXPECT_EQ(Findings(CheckSheet(d, std::nullopt)), (std::vector<Finding>{{K::OutsideSheet, 0, 0}}));
    // Far past int's range: x + w is computed wide.
    d.sprites[0] = MakeSprite("a", 2147483647, 0, 2147483647, 1);
    EXPECT_EQ(Findings(CheckSheet(d, SheetSize{2147483647, 1})),
              (std::vector<Finding>{{K::OutsideSheet, 0, 0}}));
}

TEST(CheckSheet, OverlapsBeyondTheLimitAreCounted)
{
    // Five frames, each overlapping the four others.
    std::vector<Sprite> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(MakeSprite("f" + std::to_string(i), i, 0, 5, 2));
    const SheetCheck check = CheckSheet(Frames(frames), SheetSize{9, 2}, 3);
    EXPECT_EQ(check.problems.size(), 3u);
    EXPECT_EQ(check.overlapsNotListed, 7u);
}

TEST(CheckSheet, FramesOnTheSameRectangleDoNotOverlap)
{
    using K = SheetProblem;
    // 0, 2 and 4 are one image packed once under three names; 1 overlaps them and 3,
    // 3 is on the same place turned, and 5 has the same place but another size.
    const Descriptor d =
        Frames({MakeSprite("a", 0, 0, 4, 2), MakeSprite("b", 3, 1, 2, 2), MakeSprite("c", 0, 0, 4, 2),
                MakeSprite("d", 0, 0, 2, 4, true), MakeSprite("e", 0, 0, 4, 2), MakeSprite("f", 0, 0, 3, 2)});
    const std::vector<Finding> expected = {
        {K::Overlap, 0, 1}, {K::Overlap, 0, 3}, {K::Overlap, 0, 5}, {K::Overlap, 1, 2},
        {K::Overlap, 1, 3}, {K::Overlap, 1, 4}, {K::Overlap, 2, 3}, {K::Overlap, 2, 5},
        {K::Overlap, 3, 4}, {K::Overlap, 3, 5}, {K::Overlap, 4, 5},
    };
    EXPECT_EQ(Findings(CheckSheet(d, SheetSize{8, 8})), expected);
    // Counted the same way past the limit.
    const SheetCheck limited = CheckSheet(d, SheetSize{8, 8}, 4);
    EXPECT_EQ(limited.problems.size(), 4u);
    EXPECT_EQ(limited.overlapsNotListed, 7u);
}

}  // namespace
