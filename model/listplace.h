#pragma once
// ListPlace: where the user is in the list — the selected row, the marked row and
// the row at the top of the list — and how that place is carried over when the
// same sheet is shown again with new rows. Sprites are followed by name: a sprite
// that is still there keeps its selection, its mark (on its new rectangle) and the
// scroll position; one that is gone loses them. Portable.

#include <string>

#include "model/sheetview.h"

// A row of the list and the name of its sprite; row -1: none.
struct PlacedRow {
    int row = -1;
    std::string name;
};

// The user's place in the rows that are about to be replaced.
struct ListPlace {
    PlacedRow selected;
    PlacedRow marked;
    PlacedRow top;
};

// The place in `view` of the given rows (each -1 for none; a row out of range is
// taken as none).
ListPlace PlaceIn(const SheetView& view, int selectedRow, int markedRow, int topRow);

// The rows of the same place in the new rows of `view`.
struct NewPlace {
    int selected = -1;  // -1: nothing selected
    int marked = -1;    // -1: nothing marked
    int top = 0;        // the row to scroll to the top of the list
};

// A sprite is found by its name: at its old row when the name is still there,
// else at the first row of that name; not found, it is gone (-1). The top row
// follows its sprite too; when that sprite is gone the list keeps its old top row,
// as far as the new rows reach, so that it does not jump.
NewPlace PlaceAfterReshow(const ListPlace& old, const SheetView& view);
