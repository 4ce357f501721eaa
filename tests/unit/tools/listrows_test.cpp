#include "tools/listrows.h"

#include <gtest/gtest.h>

#include "tests/support/records.h"

namespace {

Descriptor Positional(std::vector<Sprite> sprites)
{
    Descriptor d;
    d.sprites = std::move(sprites);
    d.lastIsPseudoRecord = true;
    return d;
}

TEST(ListRows, ColumnsInTheListsOrder)
{
    const Descriptor d = Positional({MakeSprite("a.png", 104, 2, 30, 40, true),
                                     MakeSprite("", -1, -2147483647 - 1, 2147483647, 0, false),
                                     MakeSprite("pseudo", 0, 0, 0, 0, false)});
    EXPECT_EQ(ListRows(d, false),
              "0\ta.png\t30\t40\t104\t2\t\xE6\x98\xAF\n"
              "1\t\t2147483647\t0\t-1\t-2147483648\t\xE5\x90\xA6\n");
    EXPECT_EQ(ListRows(d, true).substr(ListRows(d, false).size()), "2\tpseudo\t0\t0\t0\t0\t\xE5\x90\xA6\n");
}

TEST(ListRows, EmptyAndSingleLists)
{
    EXPECT_EQ(ListRows(Positional({}), false), "");
    EXPECT_EQ(ListRows(Positional({}), true), "");
    const Descriptor one = Positional({MakeSprite("only", 1, 1, 1, 1, true)});
    EXPECT_EQ(ListRows(one, false), "");
    EXPECT_EQ(ListRows(one, true), "0\tonly\t1\t1\t1\t1\t\xE6\x98\xAF\n");
}

TEST(ListRows, WithoutAPseudoRecordEverySpriteIsARow)
{
    Descriptor d = Positional({MakeSprite("a", 0, 0, 1, 1), MakeSprite("b", 0, 0, 2, 2)});
    d.lastIsPseudoRecord = false;
    EXPECT_EQ(ListRows(d, false), ListRows(d, true));
    EXPECT_EQ(ListRows(d, false), "0\ta\t1\t1\t0\t0\t\xE5\x90\xA6\n1\tb\t2\t2\t0\t0\t\xE5\x90\xA6\n");
}

}  // namespace
