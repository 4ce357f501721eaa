/*
 * Checks the object that holds a sheet's size and scale, the rows made from its sprites and the
 * mark of one row. A client point is mapped to a sheet pixel and looked up among the rows, while a
 * row number leads to a mark, to cell texts and, through typed digits, back to a row. ShowSheet
 * has to run before SetSprites, because showing a sheet empties the rows and the mark. The last
 * test covers the step before that, turning the positional reader's records into the descriptor a
 * view takes.
 */
#include "model/sheetview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/utf8.h"
#include "model/viewtexts.h"
#include "descriptor/descriptor.h"
#include "tests/support/records.h"

namespace {

Descriptor Sprites(std::vector<Sprite> sprites, bool lastIsPseudoRecord)
{
    // Just the sprites and the flag are set; the other fields keep their defaults.
    Descriptor d;
    d.sprites = std::move(sprites);
    d.lastIsPseudoRecord = lastIsPseudoRecord;
    return d;
}

// A 100 x 100 sheet at scale 1 with the given rows: sheet pixel (x, y) is client
// point (20 + x, 50 + y).
SheetView ViewOf(std::vector<Sprite> sprites, bool lastIsPseudoRecord = false)
{
    SheetView view;
    view.ShowSheet(100, 100);
    view.SetSprites(Sprites(std::move(sprites), lastIsPseudoRecord));
    return view;
}

std::string NameAt(const SheetView& view, int x, int y)
{
    // A miss needs a text of its own, because a sprite with an empty name is a valid hit and
    // returns "".
    const int row = view.RowAt(20 + x, 50 + y);
    return row < 0 ? "(none)" : view.SpriteAt(row).name;
}

TEST(SheetView, ThePointerFindsTheSpriteListedLast)
{
    // The last record covers the whole sheet, so if it were a row it would win at every point on
    // it, (80, 80) included.
    const SheetView view = ViewOf(
        {
            MakeSprite("left", 0, 0, 10, 10), MakeSprite("right", 10, 0, 10, 10),  // shares the edge x = 10
            MakeSprite("turned", 0, 20, 10, 4, true),                              // 4 wide, 10 tall
            MakeSprite("", 50, 50, 3, 3),          // an empty name is a sprite too
            MakeSprite("pseudo", 0, 0, 100, 100),  // the positional reader's last record
        },
        true);
    // (10, 5) lies in both "left" and "right", and the later one wins. "turned" ends at column 4,
    // so (4, 30) is its far corner and (5, 30) a miss.
    const struct {
        int x, y;
        const char* name;
    } cases[] = {
        {5, 5, "left"},    {10, 5, "right"}, {20, 10, "right"},  {4, 30, "turned"},
        {5, 30, "(none)"}, {51, 51, ""},     {80, 80, "(none)"}, {-1, 0, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(NameAt(view, c.x, c.y), c.name);
    }
    EXPECT_EQ(view.RowCount(), 4);
}

TEST(SheetView, OnlyThePositionalPseudoRecordIsLeftOut)
{
    // A reader by keys has no pseudo-record: its last sprite is listed and hit.
    EXPECT_EQ(ViewOf({MakeSprite("a", 0, 0, 5, 5), MakeSprite("b", 50, 50, 5, 5)}).RowCount(), 2);
    EXPECT_EQ(NameAt(ViewOf({MakeSprite("a", 0, 0, 5, 5), MakeSprite("b", 50, 50, 5, 5)}), 52, 52), "b");
    EXPECT_EQ(ViewOf({MakeSprite("only", 0, 0, 5, 5)}, true).RowCount(), 0);
    // With the flag set but no record to leave out, the count has to stay 0 and not drop below it.
    EXPECT_EQ(ViewOf({}, true).RowCount(), 0);
}

TEST(SheetView, AScaledSheetMapsThePointerBeforeTesting)
{
    SheetView view;
    view.ShowSheet(1600, 1200);  // scale 0.5
    view.SetSprites(Sprites({MakeSprite("s", 100, 40, 30, 20)}, false));
    EXPECT_EQ(view.Scale(), 0.5f);
    EXPECT_EQ(view.DrawnWidth(), 800);
    EXPECT_EQ(view.DrawnHeight(), 600);
    EXPECT_EQ(view.RowAt(20 + 50, 50 + 20), 0);   // sheet (100, 40)
    EXPECT_EQ(view.RowAt(20 + 65, 50 + 30), 0);   // sheet (130, 60): the far corner
    // At 0.5 one client pixel is two sheet pixels, so the first column past the edge at 130 that
    // the pointer can reach is 132.
    EXPECT_EQ(view.RowAt(20 + 66, 50 + 30), -1);  // sheet (132, 60)
}

TEST(SheetView, TheMarkComesFromTheRowsRecord)
{
    SheetView view;
    view.ShowSheet(1600, 1200);
    view.SetSprites(
        Sprites({MakeSprite("flat", 100, 40, 30, 20), MakeSprite("turned", 100, 40, 30, 20, true)}, false));
    // The turned 30 x 20 sprite is 20 x 30 on the sheet, hence a mark of 10 x 15 at 0.5.
    ASSERT_TRUE(view.MarkRow(1));
    EXPECT_EQ(view.Mark().x, 70);
    EXPECT_EQ(view.Mark().y, 70);
    EXPECT_EQ(view.Mark().w, 10);
    EXPECT_EQ(view.Mark().h, 15);
    // Row 2 is the first one past the end of the two rows. The width of 10 is still that of row 1,
    // so a refused call changes nothing.
    for (int row : {-1, 2, 1000}) {
        EXPECT_FALSE(view.MarkRow(row)) << row;
        EXPECT_EQ(view.Mark().w, 10) << "a row out of range keeps the mark";
    }
    ASSERT_TRUE(view.MarkRow(0));
    EXPECT_EQ(view.Mark().w, 15);
    EXPECT_EQ(view.Mark().h, 10);
}

TEST(SheetView, ShowingAgainAndClearingEmptyRowsAndMark)
{
    SheetView view = ViewOf({MakeSprite("a", 0, 0, 5, 5)});
    ASSERT_TRUE(view.MarkRow(0));
    // Rows and mark belong to the sheet shown before, so a new one starts without them until
    // SetSprites is called again.
    view.ShowSheet(1000, 500);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(view.Mark().w, 0);
    EXPECT_EQ(view.Scale(), 0.8f);
    // An empty text asks for the line with the sheet's size and scale; any other text is shown in
    // its place.
    EXPECT_EQ(view.InfoLine(CString()).str(), DimensionLine(1000, 500, 0.8f).str());
    EXPECT_EQ(view.InfoLine(L"text").str(), L"text");

    view.SetSprites(Sprites({MakeSprite("a", 0, 0, 5, 5)}, false));
    ASSERT_TRUE(view.MarkRow(0));
    view.ClearRows();
    EXPECT_EQ(view.RowCount(), 0);
    // The values are joined by OR, so the result is 0 only when all four are 0.
    EXPECT_EQ(view.Mark().w | view.Mark().h | view.Mark().x | view.Mark().y, 0);
    EXPECT_EQ(view.Width(), 1000.0f) << "the sheet stays";

    view.Clear();
    EXPECT_EQ(view.Width(), 0.0f);
    EXPECT_EQ(view.Height(), 0.0f);
    EXPECT_EQ(view.Scale(), 0.0f);
    // (20, 50) is the sheet's corner, where the cleared scale of 0 would give 0 / 0; without rows
    // the answer is still no row.
    EXPECT_EQ(view.RowAt(20, 50), -1);
}

TEST(SheetView, CellsAreTheRowTextsAsTheListShowsThem)
{
    const SheetView view = ViewOf({MakeSprite("\xE4\xBD\x8D\xE5\x9B\xBE 8.png", 3, 4, 5, 6, true)});
    // The columns are row number, name, width, height, x, y and rotated, so the size comes before
    // the position, unlike in MakeSprite's arguments. A new column needs its text here too, or the
    // loop reads past the array.
    const wchar_t* expected[] = {L"0", L"\u4F4D\u56FE 8.png", L"5", L"6", L"3", L"4", L"\u662F"};
    for (int column = 0; column < kColumnCount; ++column)
        EXPECT_EQ(view.Cell(0, column).str(), expected[column]);
}

TEST(SheetView, TypedTextFindsTheNextRowWhoseNumberBeginsWithIt)
{
    std::vector<Sprite> sprites;
    // Rows 0 to 24 make prefixes ambiguous: "1" begins 1 and 10 to 19, "2" begins 2 and 20 to 24.
    for (int i = 0; i < 25; ++i) sprites.push_back(MakeSprite("s" + std::to_string(i), i, 0, 1, 1));
    const SheetView view = ViewOf(std::move(sprites));
    // The start row itself is tested first, so "2" from 21 finds 21. Past the end the search goes
    // on from row 0 only with wrap, and whole asks for the full number, so "1" from 2 passes over
    // 10. A start outside the rows, -1 or 99, searches from the top, and an empty text matches
    // nothing.
    const struct {
        const wchar_t* text;
        int start;
        bool whole, wrap;
        int row;
    } cases[] = {
        {L"1", 0, false, true, 1},    {L"1", 2, false, true, 10},    {L"12", 0, false, true, 12},
        {L"2", 3, false, true, 20},   {L"2", 21, false, true, 21},   {L"1", 20, false, true, 1},
        {L"1", 20, false, false, -1}, {L"24", 24, false, false, 24}, {L"1", 2, true, true, 1},
        {L"1", 2, true, false, -1},   {L"30", 0, false, true, -1},   {L"", 0, false, true, -1},
        {L"x", 0, false, true, -1},   {L"7", -1, false, true, 7},    {L"7", 99, false, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << EncodeUtf8(c.text) << "\" from " << c.start
                                        << (c.whole ? " whole" : "") << (c.wrap ? " wrap" : ""));
        EXPECT_EQ(view.FindRow(c.text, c.start, c.whole, c.wrap), c.row);
    }
    EXPECT_EQ(SheetView().FindRow(L"0", 0, false, true), -1) << "no rows";
}

TEST(FromPositional, KeepsEveryRecordAndSaysTheLastIsThePseudoRecord)
{
    CList<PNGCfg, PNGCfg> records;
    records.AddTail(Record(L"\u4F4D\u56FE.png", 1, 2, 3, 4, true));
    // A name that was not UTF-8 in the file holds one character per byte.
    records.AddTail(Record(L"caf\u00E9\u0001", -1, 0, 0, 7));
    // The last record is the pseudo-record, whatever it holds.
    records.AddTail(Record(L"", 0, 0, 0, 0));
    const Descriptor d = FromPositional(records);
    EXPECT_EQ(d.reader, DescriptorReader::Positional);
    EXPECT_TRUE(d.lastIsPseudoRecord);
    // SpriteCount leaves the pseudo-record out, while the vector below still holds all three
    // records.
    EXPECT_EQ(d.SpriteCount(), 2u);
    ASSERT_EQ(d.sprites.size(), 3u);
    EXPECT_EQ(d.sprites[0], MakeSprite("\xE4\xBD\x8D\xE5\x9B\xBE.png", 1, 2, 3, 4, true));
    // The character U+00E9 becomes the two UTF-8 bytes C3 A9, and the control character 1 passes
    // through unchanged.
    EXPECT_EQ(d.sprites[1], MakeSprite("caf\xC3\xA9\x01", -1, 0, 0, 7));
    EXPECT_EQ(FromUtf8(d.sprites[1].name).str(), L"caf\u00E9\u0001") << "names go back to the same text";
    EXPECT_FALSE(d.sprites[0].trim.has_value());
}

}  // namespace
