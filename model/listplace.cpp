#include "model/listplace.h"

namespace {

PlacedRow PlacedRowOf(const SheetView& view, int row)
{
    PlacedRow placed;
    if (row < 0 || row >= view.RowCount()) return placed;
    placed.row = row;
    placed.name = view.SpriteAt(row).name;
    return placed;
}

// The row of `placed`'s sprite among the new rows; -1 when it is gone.
int FindRow(const PlacedRow& placed, const SheetView& view)
{
    if (placed.row < 0) return -1;
    // Names may repeat: the old row is taken first when it still holds the name.
    if (placed.row < view.RowCount() && view.SpriteAt(placed.row).name == placed.name) return placed.row;
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.SpriteAt(row).name == placed.name) return row;
    return -1;
}

}  // namespace

ListPlace PlaceIn(const SheetView& view, int selectedRow, int markedRow, int topRow)
{
    ListPlace place;
    place.selected = PlacedRowOf(view, selectedRow);
    place.marked = PlacedRowOf(view, markedRow);
    place.top = PlacedRowOf(view, topRow);
    return place;
}

NewPlace PlaceAfterReshow(const ListPlace& old, const SheetView& view)
{
    NewPlace place;
    place.selected = FindRow(old.selected, view);
    place.marked = FindRow(old.marked, view);
    place.top = FindRow(old.top, view);
    if (place.top < 0) {
        const int last = view.RowCount() - 1;
        place.top = old.top.row < 0 ? 0 : (old.top.row < last ? old.top.row : (last < 0 ? 0 : last));
    }
    return place;
}
