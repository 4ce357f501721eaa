// Sequences among a sheet's frames: grouped by name, stated by tags (four
// directions) and by libGDX indexes, and the order each plays in.
#include "model/sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/records.h"

namespace {

using Names = std::vector<std::string>;

// A sequence with its frames as names instead of indexes, so that expected values can be written
// and failures read directly.
struct Found {
    std::string name;
    Names frames;  // in frame order
};

// The sprites all share one rectangle, because grouping by name doesn't depend on where a frame
// lies.
std::vector<Sprite> SpritesNamed(const Names& names)
{
    std::vector<Sprite> sprites;
    for (const std::string& name : names) sprites.push_back(MakeSprite(name, 0, 0, 4, 4));
    return sprites;
}

// The frames of a sequence are indexes into the sprites, so this must get the same list that
// FindSequences was given; another list would give wrong names or an index out of range. Play
// order is not part of the result.
std::vector<Found> Describe(const std::vector<Sprite>& sprites, const std::vector<Sequence>& sequences)
{
    std::vector<Found> found;
    for (const Sequence& s : sequences) {
        Found f{s.name, {}};
        for (size_t frame : s.frames) f.frames.push_back(sprites[frame].name);
        found.push_back(f);
    }
    return found;
}

// Joins the groups into one string, such as "[a: a_1.png a_2.png]", which EXPECT_EQ can compare
// and print. The order of groups and of frames counts in the comparison.
std::string Text(const std::vector<Found>& found)
{
    std::string text;
    for (const Found& f : found) {
        text += "[" + f.name + ":";
        for (const std::string& n : f.frames) text += " " + n;
        text += "]";
    }
    return text;
}

// Names group when both the part before the final digits and the separator agree, and a group
// needs at least two frames. Thus "run_1.png" and "run-2.png" stay apart, each alone, and give no
// sequence. The extension is cut off first: "x.1" becomes "x" and has no number left. Numbers sort
// by value at any length: 99999999999999999999 is already beyond 64 bits, yet it must come before
// the number one higher and after 0100.
TEST(Sequences, GroupedByName)
{
    const struct {
        const char* what;
        Names names;
        std::vector<Found> expected;
    } cases[] = {
        {"underscore", {"a_1.png", "a_2.png"}, {{"a", {"a_1.png", "a_2.png"}}}},
        {"hyphen", {"b-2.png", "b-1.png"}, {{"b", {"b-1.png", "b-2.png"}}}},
        {"space", {"c 1.png", "c 2.png"}, {{"c", {"c 1.png", "c 2.png"}}}},
        {"straight after a letter", {"walk0002.png", "walk0001.png"}, {{"walk", {"walk0001.png", "walk0002.png"}}}},
        {"leading zeros", {"run_010.png", "run_001.png", "run_002.png"},
         {{"run", {"run_001.png", "run_002.png", "run_010.png"}}}},
        {"by value, not as text", {"run_10.png", "run_9.png", "run_1.png"},
         {{"run", {"run_1.png", "run_9.png", "run_10.png"}}}},
        {"gaps stay", {"run_1.png", "run_5.png", "run_2.png"}, {{"run", {"run_1.png", "run_2.png", "run_5.png"}}}},
        {"folders belong to the name",
         {"hero/run_01.png", "enemy/run_01.png", "hero/run_02.png", "enemy/run_02.png"},
         {{"hero/run", {"hero/run_01.png", "hero/run_02.png"}}, {"enemy/run", {"enemy/run_01.png", "enemy/run_02.png"}}}},
        {"one-frame groups are none", {"idle_1.png", "run_1.png", "run_2.png", "jump-3.png"},
         {{"run", {"run_1.png", "run_2.png"}}}},
        {"v2 alone is none", {"v2.png"}, {}},
        {"mixed separators are different groups", {"run_1.png", "run-2.png"}, {}},
        {"mixed separators, two groups", {"run_1.png", "run-2.png", "run_3.png", "run-4.png"},
         {{"run", {"run_1.png", "run_3.png"}}, {"run", {"run-2.png", "run-4.png"}}}},
        {"a letter and a separator differ", {"run1.png", "run_2.png"}, {}},
        {"no separator and no letter", {"1.png", "2.png", "hero/3.png", "hero/4.png", "x.1", "x.2"}, {}},
        {"digits not at the end", {"v1/a.png", "v2/a.png", "run_1a.png", "run_2a.png"}, {}},
        {"the extension plays no part", {"run_1.png", "run_2.jpg", "run_3"},
         {{"run", {"run_1.png", "run_2.jpg", "run_3"}}}},
        {"a dot in a folder is no extension", {"v1.0/run_1", "v1.0/run_2"}, {{"v1.0/run", {"v1.0/run_1", "v1.0/run_2"}}}},
        {"names outside ASCII", {"奔跑02.png", "奔跑01.png", "敌人/蝙蝠_01.png", "敌人/蝙蝠_02.png"},
         {{"奔跑", {"奔跑01.png", "奔跑02.png"}}, {"敌人/蝙蝠", {"敌人/蝙蝠_01.png", "敌人/蝙蝠_02.png"}}}},
        {"numbers beyond 64 bits", {"r_100000000000000000000", "r_99999999999999999999", "r_0100"},
         {{"r", {"r_0100", "r_99999999999999999999", "r_100000000000000000000"}}}},
        {"equal numbers keep the frame order", {"r_01", "r_1", "r_0"}, {{"r", {"r_0", "r_01", "r_1"}}}},
        {"groups in the order of their first frame", {"b_1", "a_1", "a_2", "b_2"},
         {{"b", {"b_1", "b_2"}}, {"a", {"a_1", "a_2"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Sprite> sprites = SpritesNamed(c.names);
        const std::vector<Found> found = Describe(sprites, FindSequences(sprites, sprites.size(), {}));
        EXPECT_EQ(Text(found), Text(c.expected));
    }
}

TEST(Sequences, SplitNumberedNameGivesRestSeparatorAndDigits)
{
    NumberedName n;
    ASSERT_TRUE(SplitNumberedName("hero/run_01.png", n));
    EXPECT_EQ(n.rest, "hero/run");
    // The separator is kept apart from the rest so that "run_1" and "run-1" can share a displayed
    // name and still be different groups.
    EXPECT_EQ(n.separator, "_");
    EXPECT_EQ(n.digits, "01");
    ASSERT_TRUE(SplitNumberedName("walk0001", n));
    EXPECT_EQ(n.rest, "walk");
    EXPECT_EQ(n.separator, "");
    // The digits stay text, with their leading zeros, so no number is too long to hold.
    EXPECT_EQ(n.digits, "0001");
    // Three ways to fail: nothing at all, digits with no name before them, and a separator with no
    // digits after it.
    EXPECT_FALSE(SplitNumberedName("", n));
    EXPECT_FALSE(SplitNumberedName("42", n));
    EXPECT_FALSE(SplitNumberedName("run_.png", n));
}

TEST(Sequences, PlayOrderInEveryDirection)
{
    using V = std::vector<size_t>;
    EXPECT_EQ(PlayOrder(4, FrameTag::Forward), (V{0, 1, 2, 3}));
    EXPECT_EQ(PlayOrder(4, FrameTag::Reverse), (V{3, 2, 1, 0}));
    // Neither end is repeated when the direction turns: 4 frames give 2 * 4 - 2 = 6 entries, and
    // the loop goes from 1 back to 0 without showing 0 twice.
    EXPECT_EQ(PlayOrder(4, FrameTag::PingPong), (V{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(PlayOrder(4, FrameTag::PingPongReverse), (V{3, 2, 1, 0, 1, 2}));
    // Two frames have nothing between the ends to play on the way back, so the order is the same
    // as plain forward.
    EXPECT_EQ(PlayOrder(2, FrameTag::PingPong), (V{0, 1}));
    EXPECT_EQ(PlayOrder(2, FrameTag::PingPongReverse), (V{1, 0}));
    // The formula for longer sequences would give 2 * 1 - 2 = 0 entries here; a single frame must
    // still be shown once.
    EXPECT_EQ(PlayOrder(1, FrameTag::PingPong), (V{0}));
    EXPECT_EQ(PlayOrder(1, FrameTag::Reverse), (V{0}));
    EXPECT_EQ(PlayOrder(3, FrameTag::PingPong), (V{0, 1, 2, 1}));
}

TEST(Sequences, AsepriteTagsInFourDirectionsWin)
{
    // Frames as Aseprite names them; every one would group by name as "hero".
    Descriptor d;
    for (int i = 0; i < 8; ++i) {
        d.sprites.push_back(MakeSprite("hero " + std::to_string(i) + ".aseprite", i * 8, 0, 8, 8));
        d.sprites.back().durationMs = 100 + i;
    }
    auto tag = [](const char* name, int from, int to, FrameTag::Direction direction) {
        FrameTag t;
        t.name = name;
        t.from = from;
        t.to = to;
        t.direction = direction;
        return t;
    };
    // Both ends of a tag are included. The last three are invalid with frames 0 to 7: one ends at
    // 8, one ends before it starts, one starts below 0. Each is dropped whole, not cut to fit,
    // which is why frames 6 and 7 are left over.
    d.frameTags = {tag("walk", 0, 3, FrameTag::Forward),       tag("back", 0, 3, FrameTag::Reverse),
                   tag("swing", 1, 4, FrameTag::PingPong),     tag("sway", 1, 4, FrameTag::PingPongReverse),
                   tag("idle", 5, 5, FrameTag::PingPong),      tag("past the end", 6, 8, FrameTag::Forward),
                   tag("backwards", 3, 2, FrameTag::Forward),  tag("negative", -1, 1, FrameTag::Forward)};
    const std::vector<Sequence> s = FindSequences(d);
    using V = std::vector<size_t>;
    // Five valid tags in their given order, then one group by name.
    ASSERT_EQ(s.size(), 6u) << Text(Describe(d.sprites, s));
    EXPECT_EQ(s[0].name, "walk");
    EXPECT_EQ(s[0].origin, Sequence::Tag);
    EXPECT_EQ(s[0].frames, (V{0, 1, 2, 3}));
    EXPECT_EQ(s[0].play, (V{0, 1, 2, 3}));
    EXPECT_EQ(s[1].name, "back");
    EXPECT_EQ(s[1].play, (V{3, 2, 1, 0}));
    EXPECT_EQ(s[2].name, "swing");
    EXPECT_EQ(s[2].frames, (V{1, 2, 3, 4}));
    // The play order holds positions within the sequence's frames, not frame numbers of the sheet.
    // Positions 0, 1, 2, 3, 2, 1 over frames 1 to 4 show frames 1, 2, 3, 4, 3, 2.
    EXPECT_EQ(s[2].play, (V{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(s[3].name, "sway");
    EXPECT_EQ(s[3].play, (V{3, 2, 1, 0, 1, 2}));
    // One frame is a sequence too.
    EXPECT_EQ(s[4].name, "idle");
    EXPECT_EQ(s[4].frames, (V{5}));
    EXPECT_EQ(s[4].play, (V{0}));
    // The frames no valid tag holds still group by name: "hero 6" and "hero 7".
    EXPECT_EQ(s[5].name, "hero");
    EXPECT_EQ(s[5].origin, Sequence::ByName);
    EXPECT_EQ(s[5].frames, (V{6, 7}));
    // A frame of several tags plays in the first.
    EXPECT_EQ(SequenceOf(s, 2), 0);
    // Frame 4 is in "swing" and "sway", at places 2 and 3 of the list, and the lower place wins.
    EXPECT_EQ(SequenceOf(s, 4), 2);
    EXPECT_EQ(SequenceOf(s, 5), 4);
    EXPECT_EQ(SequenceOf(s, 7), 5);
}

TEST(Sequences, LibGdxIndexesWin)
{
    // Builds a sprite that states its sequence and index in fields of their own, besides carrying
    // them in its name.
    auto region = [](const std::string& name, int index) {
        Sprite s = MakeSprite(name + "_" + std::to_string(index), 0, 0, 4, 4);
        s.sequence = name;
        s.index = index;
        return s;
    };
    Descriptor d;
    d.sprites = {region("run", 10), region("run", 2), region("hero/jump", 0), region("run", 9),
                 region("fly", 1), MakeSprite("fly_2", 0, 0, 4, 4), region("hero/jump", 1),
                 region("single", 0), MakeSprite("walk_1", 0, 0, 4, 4), MakeSprite("walk_2", 0, 0, 4, 4)};
    // Sequences by index also when the names would order otherwise.
    d.sprites[1].name = "run_z";
    const std::vector<Sequence> s = FindSequences(d);
    using V = std::vector<size_t>;
    // Two sequences by index come first, then two by name, although "fly" has a sprite with an
    // index.
    ASSERT_EQ(s.size(), 4u) << Text(Describe(d.sprites, s));
    EXPECT_EQ(s[0].name, "run");
    EXPECT_EQ(s[0].origin, Sequence::Index);
    // The name "run_z" has no number, so frame 1 can be here, and first, through its index alone.
    EXPECT_EQ(s[0].frames, (V{1, 3, 0}));  // indexes 2, 9, 10
    EXPECT_EQ(s[1].name, "hero/jump");
    EXPECT_EQ(s[1].frames, (V{2, 6}));
    // A region alone of its name is no sequence; its frame groups by name.
    EXPECT_EQ(s[2].name, "fly");
    EXPECT_EQ(s[2].origin, Sequence::ByName);
    // Frame 4 has an index but no partner with one. It goes back to grouping by name, where
    // "fly_1" meets the plain "fly_2".
    EXPECT_EQ(s[2].frames, (V{4, 5}));
    EXPECT_EQ(s[3].name, "walk");
    // Frame 7, "single_0", finds a partner neither by index nor by name, and -1 says that it
    // belongs to no sequence.
    EXPECT_EQ(SequenceOf(s, 7), -1);
}

TEST(Sequences, ThePseudoRecordIsNoFrame)
{
    Descriptor d;
    d.sprites = SpritesNamed({"a_1", "a_2", "a_3"});
    // The flag takes the last sprite out of the search. Its name "a_3" would fit the group, so a
    // count of 3 below would show that the flag was ignored.
    d.lastIsPseudoRecord = true;
    const std::vector<Sequence> s = FindSequences(d);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].frames.size(), 2u);
}

}  // namespace
