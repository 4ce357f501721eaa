/*
 * Checks that the selected, marked and top rows of a list are found again after its rows are
 * replaced. PlaceIn notes the three rows of the old view with their names, and PlaceAfterReshow
 * looks them up in the new view, so PlaceIn has to run while the old rows are still there. A
 * selected or marked row whose name is gone becomes -1, while the top row falls back to a row
 * number inside the new list. The last test covers the mark that SheetView itself keeps.
 */
#include "model/listplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/records.h"

namespace {

// A 100 x 100 sheet at scale 1 whose rows are the given names, 2 x 2 sprites in a line.
SheetView RowsNamed(const std::vector<std::string>& names, int x0 = 0)
{
    Descriptor d;
    for (size_t i = 0; i < names.size(); ++i)
        d.sprites.push_back(MakeSprite(names[i], x0 + int(i) * 2, 0, 2, 2));
    SheetView view;
    view.ShowSheet(100, 100);
    view.SetSprites(std::move(d));
    return view;
}

TEST(ListPlace, TheSameNamesAreFoundInTheNewRows)
{
    const SheetView before = RowsNamed({"a", "b", "c", "d", "e"});
    const struct {
        const char* what;
        std::vector<std::string> after;
        int selected, marked, top;  // old rows
        int wantSelected, wantMarked, wantTop;
    } cases[] = {
        {"same rows", {"a", "b", "c", "d", "e"}, 2, 3, 1, 2, 3, 1},
        {"rows moved", {"e", "d", "c", "b", "a"}, 1, 0, 3, 3, 4, 1},
        {"a row added before", {"new", "a", "b", "c", "d", "e"}, 2, 4, 1, 3, 5, 2},
        {"selected sprite gone", {"a", "b", "d", "e"}, 2, 3, 1, -1, 2, 1},
        {"marked sprite gone", {"a", "b", "c", "e"}, 2, 3, 1, 2, -1, 1},
        {"top sprite gone: old top row kept", {"a", "c", "d", "e"}, 2, 3, 1, 1, 2, 1},
        {"top sprite gone, fewer rows", {"x", "y"}, -1, -1, 4, -1, -1, 1},
        {"everything gone", {}, 1, 2, 3, -1, -1, 0},
        {"nothing selected or marked", {"e", "a"}, -1, -1, 0, -1, -1, 1},
        {"names differ only in case", {"A", "B", "C", "D", "E"}, 0, 1, 0, -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the rows reversed, "b" goes from row 1 to 3 and the top row "d" from 3 to 1. A lost
        // top row 4 in a list of two is held to the last row, 1, and in an empty list it is 0, not
        // -1.
        const ListPlace old = PlaceIn(before, c.selected, c.marked, c.top);
        const NewPlace place = PlaceAfterReshow(old, RowsNamed(c.after));
        EXPECT_EQ(place.selected, c.wantSelected);
        EXPECT_EQ(place.marked, c.wantMarked);
        EXPECT_EQ(place.top, c.wantTop);
    }
}

TEST(ListPlace, ARepeatedNameKeepsItsOwnRowWhenItCan)
{
    const SheetView before = RowsNamed({"dup", "x", "dup", "y"});
    // The second "dup" stays the second one while its row still holds that name...
    EXPECT_EQ(PlaceAfterReshow(PlaceIn(before, 2, 2, 2), RowsNamed({"dup", "z", "dup", "y"})).selected, 2);
    // ...and is found at the first row of its name once it has moved.
    const NewPlace moved = PlaceAfterReshow(PlaceIn(before, 2, 2, 2), RowsNamed({"y", "dup", "x"}));
    // Old row 2 now holds "x", so the search by name takes over and finds "dup" at row 1.
    EXPECT_EQ(moved.selected, 1);
    EXPECT_EQ(moved.marked, 1);
    EXPECT_EQ(moved.top, 1);
}

TEST(ListPlace, RowsOutOfRangeAreNone)
{
    const SheetView view = RowsNamed({"a", "b"});
    // With two rows the valid ones are 0 and 1, so 2 tests the first row past the end.
    const ListPlace place = PlaceIn(view, 2, -5, 7);
    EXPECT_EQ(place.selected.row, -1);
    EXPECT_EQ(place.marked.row, -1);
    EXPECT_EQ(place.top.row, -1);
    EXPECT_EQ(PlaceIn(view, 1, 0, 1).marked.name, "a");
    const NewPlace after = PlaceAfterReshow(place, RowsNamed({"a", "b"}));
    EXPECT_EQ(after.selected, -1);
    EXPECT_EQ(after.marked, -1);
    // Without a remembered top row the list starts at its beginning.
    EXPECT_EQ(after.top, 0);
}

TEST(ListPlace, TheMarkedRowIsKnownAndGoesWithTheMark)
{
    SheetView view = RowsNamed({"a", "b", "c"});
    EXPECT_EQ(view.MarkedRow(), -1);
    EXPECT_TRUE(view.MarkRow(1));
    EXPECT_EQ(view.MarkedRow(), 1);
    EXPECT_FALSE(view.MarkRow(3));
    EXPECT_EQ(view.MarkedRow(), 1);  // a row out of range changes nothing
    view.ClearMark();
    EXPECT_EQ(view.MarkedRow(), -1);

    view.MarkRow(2);
    view.ShowSheet(100, 100);  // a sheet shown again starts without a mark
    EXPECT_EQ(view.MarkedRow(), -1);
    // The assignment replaces the whole view, which gives ClearRows and later Clear fresh rows and
    // a fresh mark to remove.
    view = RowsNamed({"a", "b"});
    view.MarkRow(0);
    view.ClearRows();
    EXPECT_EQ(view.MarkedRow(), -1);
    view = RowsNamed({"a", "b"});
    view.MarkRow(1);
    view.Clear();
    EXPECT_EQ(view.MarkedRow(), -1);
}

}  // namespace
