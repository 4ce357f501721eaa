/*
 * Builds descriptors in memory and checks the text ListRows makes of them: one line per sprite,
 * cells parted by tabs, the name escaped. The flag passed to ListRows decides whether a last
 * pseudo-record is printed, and it makes a difference just when the descriptor is marked as having
 * one. Positional sets that mark, and tests that want all sprites as rows clear it again. Expected
 * rows are written out by hand, or put together from CellText and AppendEscapedCell to hold the
 * rows to the window's texts.
 */
#include "tools/listrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "model/viewtexts.h"
#include "tests/support/records.h"

namespace {

Descriptor Positional(std::vector<Sprite> sprites)
{
    Descriptor d;
    d.sprites = std::move(sprites);
    // Marks the last sprite as the pseudo-record, so a test using this as it stands must pass one
    // more sprite than the rows it expects.
    d.lastIsPseudoRecord = true;
    return d;
}

TEST(ListRows, ColumnsInTheListsOrder)
{
    // MakeSprite takes x, y, w, h, while a row prints w and h first. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const Descriptor d = Positional({MakeSprite("a.png", 104, 2, 30, 40, true),
                                     MakeSprite("", -1, -2147483647 - 1, 2147483647, 0, false),
                                     MakeSprite("pseudo", 0, 0, 0, 0, false)});
    EXPECT_EQ(ListRows(d, false),
              "0\ta.png\t30\t40\t104\t2\t\xE6\x98\xAF\n"
              "1\t\t2147483647\t0\t-1\t-2147483648\t\xE5\x90\xA6\n");
    // Cutting off as many bytes as the shorter output has leaves just the row that the flag adds.
    EXPECT_EQ(ListRows(d, true).substr(ListRows(d, false).size()), "2\tpseudo\t0\t0\t0\t0\t\xE5\x90\xA6\n");
}

TEST(ListRows, EmptyAndSingleLists)
{
    // The mark is set although there is no record to leave out; a count less one must not wrap
    // below zero here.
    EXPECT_EQ(ListRows(Positional({}), false), "");
    EXPECT_EQ(ListRows(Positional({}), true), "");
    const Descriptor one = Positional({MakeSprite("only", 1, 1, 1, 1, true)});
    // The single sprite is itself the pseudo-record, so nothing is left to print.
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

TEST(ListRows, NamesStayOneCell)
{
    // Tab, line feed, carriage return and backslash escaped; every other byte as it is.
    const struct {
        // The name as stored and the cell it must become. With steps of eight bytes, the backslash
        // in "01234567\\9abcdef" is the first byte of the second word, and the line feed after
        // sixteen characters is alone in the tail.
        std::string name, cell;
    } cases[] = {
        {"a\tb", "a\\tb"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"back\\slash\\t", "back\\\\slash\\\\t"},
        {"\t\t", "\\t\\t"},
        // Names are scanned eight bytes at a time: at the start, inside a later word
        // and in the tail; other control bytes are no reason to escape.
        {"\r0123456789abcdef", "\\r0123456789abcdef"},
        {"01234567\\9abcdef", "01234567\\\\9abcdef"},
        {"0123456789abcdef\n", "0123456789abcdef\\n"},
        {"\x1f\x01\x1b 23456789ab\x7f", "\x1f\x01\x1b 23456789ab\x7f"},
        {std::string("nul\0vt\v\x7f\xE8\xA7\x92", 12), std::string("nul\0vt\v\x7f\xE8\xA7\x92", 12)},
    };
    for (const auto& c : cases) {
        // A plain row comes first, so the escaped name is also written behind text that is already
        // there.
        Descriptor d = Positional({MakeSprite("first", 0, 0, 1, 1), MakeSprite(c.name, 1, 2, 3, 4, true)});
        d.lastIsPseudoRecord = false;
        const std::string rows = ListRows(d, false);
        EXPECT_EQ(rows, "0\tfirst\t1\t1\t0\t0\t\xE5\x90\xA6\n1\t" + c.cell + "\t3\t4\t1\t2\t\xE6\x98\xAF\n")
            << testing::PrintToString(c.name);
        // Seven cells need six tabs, so two rows hold twelve. A thirteenth would be a tab that
        // slipped out of a name.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\t'), 12);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2);
    }
}

TEST(ListRows, RowsAreTheWindowsCellTexts)
{
    // Numbers of every length and sign, both ends of the int range; names longer
    // than the rows' chunk, plain and escaped; enough rows to fill many chunks.
    const int numbers[] = {0,     7,         -7,         10,      99,      -100,
                           12345, 999999999, 1000000000, INT_MAX, INT_MIN, INT_MIN + 1};
    std::vector<Sprite> sprites;
    // ~n gives the other sign without overflow: for INT_MIN it is INT_MAX, where -n would not fit.
    // The remainder is compared with 0 because it is -1 for negative odd numbers.
    for (int n : numbers) sprites.push_back(MakeSprite("n", n, ~n, n / 3, n % 1000, n % 2 != 0));
    sprites.push_back(MakeSprite(std::string(40000, 'L'), 1, 2, 3, 4, true));
    // Escaping doubles each tab, so 20000 bytes become 40000; room reckoned from the unescaped
    // length would be too small.
    sprites.push_back(MakeSprite(std::string(20000, '\t') + "end", 5, 6, 7, 8));
    for (int i = 0; i < 3000; ++i)
        sprites.push_back(MakeSprite("sprites/frame_" + std::to_string(i), i, 2 * i, 3, 4));
    sprites.push_back(MakeSprite(std::string(9000, '\\'), -1, -2, -3, -4));
    Descriptor d = Positional(sprites);
    d.lastIsPseudoRecord = false;

    std::string expected;
    for (size_t i = 0; i < sprites.size(); ++i) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (column > 0) expected += '\t';
            std::string cell = CellText(int(i), sprites[i], column);
            // Column 1 is the name, the one cell that is escaped in the rows; the window's own
            // text for it is plain.
            if (column == 1) {
                std::string escaped;
                AppendEscapedCell(escaped, cell);
                cell = escaped;
            }
            expected += cell;
        }
        expected += '\n';
    }
    EXPECT_EQ(ListRows(d, false), expected);
}

TEST(ListRows, AppendsToWhatIsThere)
{
    const Descriptor d = Positional({MakeSprite("a\tb", 7, 8, 9, 10), MakeSprite("p", 0, 0, 0, 0)});
    std::string out = "head\n";
    AppendRows(out, d, true);
    EXPECT_EQ(out, "head\n" + ListRows(d, true));
    // The same result written out, so the test does not rest on ListRows alone.
    EXPECT_EQ(out, "head\n0\ta\\tb\t9\t10\t7\t8\t\xE5\x90\xA6\n1\tp\t0\t0\t0\t0\t\xE5\x90\xA6\n");
}

}  // namespace
