/*
 * Checks the text search over sprite rows and the case folding that goes with it. Named turns a
 * list of names into sprites with equal rectangles, so a result depends on names, start row,
 * direction and case option. The first test matches case and covers search order, wrapping and the
 * row limit. The second starts with no current row and goes down, so the first matching row is the
 * answer.
 */
#include "model/spritefind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/records.h"

namespace {

std::vector<Sprite> Named(const std::vector<std::string>& names)
{
    std::vector<Sprite> sprites;
    for (const std::string& name : names) sprites.push_back(MakeSprite(name, 0, 0, 1, 1));
    return sprites;
}

TEST(FindSprite, GoesOnFromTheCurrentRowAndWrapsAtTheEnds)
{
    // "run" is in rows 0, 2 and 3, "idle" in row 1 and "bg" in row 4.
    const std::vector<Sprite> sprites =
        Named({"hero/run_01.png", "hero/idle.png", "enemy/run_01.png", "hero/run_03.png", "bg.png"});
    const int n = int(sprites.size());
    const struct {
        const char* text;
        int from;
        bool down;
        int row;
        // The current row is looked at last, after a wrap: "bg" from row 4 comes back to row 4 as
        // wrapped. A search without a match gives row -1 and no wrap.
        bool wrapped;
    } cases[] = {
        {"run", -1, true, 0, false},  {"run", 0, true, 2, false},  {"run", 2, true, 3, false},
        {"run", 3, true, 0, true},    {"run", -1, false, 3, false}, {"run", 3, false, 2, false},
        {"run", 0, false, 3, true},   {"idle", 1, true, 1, true},   {"bg", 4, true, 4, true},
        {"run_03", 4, false, 3, false}, {"missing", 2, true, -1, false}, {"", 0, true, -1, false},
        {"run", 17, true, 0, false},  // a current row out of range counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " from " << c.from << (c.down ? " down" : " up"));
        const FindResult r = FindSprite(sprites, n, c.text, c.from, c.down, true);
        EXPECT_EQ(r.row, c.row);
        EXPECT_EQ(r.wrapped, c.wrapped);
    }
    // Only the first `count` rows are searched (the reader's trailing record aside).
    EXPECT_EQ(FindSprite(sprites, 4, "bg", -1, true, true).row, -1);
}

TEST(FindSprite, MatchCaseOrNot)
{
    const std::vector<Sprite> sprites = Named({"Hero_Run.PNG", "ÉCLAIR_Ça.png", "ΔΕΛΤΑ_Жук.png", "精灵/按钮.png"});
    const int n = int(sprites.size());
    const struct {
        const char* text;
        int caseless;  // row found without matching case
        // ".png" tells the two columns apart: row 0 ends in ".PNG", so matching case moves the
        // result to row 1.
        int matching;  // row found matching case
    } cases[] = {
        {"hero_run", 0, -1},     {"Hero_Run", 0, 0},   {".png", 0, 1},
        {"éclair_ça", 1, -1},    {"ÉCLAIR", 1, 1},     {"δελτα_жук", 2, -1},
        {"ΔΕΛΤΑ_Жук", 2, 2},     {"按钮", 3, 3},       {"/按", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindSprite(sprites, n, c.text, -1, true, false).row, c.caseless);
        EXPECT_EQ(FindSprite(sprites, n, c.text, -1, true, true).row, c.matching);
    }
    // The multiplication sign stands among the accented capitals but has no small form, so it must
    // come through unchanged.
    EXPECT_EQ(FoldCase("AbC ÀÞ× ŸĀāĹ Ω Я Ё"), "abc àþ× ÿāāĺ ω я ё");
    EXPECT_EQ(FoldCase(std::string("\xC3", 1)), std::string("\xC3", 1)) << "a cut sequence stays as it is";
}

}  // namespace
