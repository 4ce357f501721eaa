#pragma once
// The checks of a sheet's descriptor: what makes its frames wrong or ambiguous.
// Portable; no file is read here (the sheet's size comes from the caller).
//
// Only the frames are checked: the records the window lists (a positional
// reader's pseudo-record is no frame). A frame's pixels on the sheet are the
// columns x .. x + SheetWidth() - 1 and rows y .. y + SheetHeight() - 1 (a rotated
// frame covers h columns and w rows).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "record/sprite.h"

struct SheetSize {
    int w = 0;
    int h = 0;
};

struct SheetProblem {
    enum Kind {
        EmptyName,          // the frame's name is empty
        DuplicateName,      // `other` is the first frame of the same name
        NoPixels,           // w or h is zero or negative
        OutsideSheet,       // some of its pixels lie left of or above the sheet, or past
                            // its size when the size is known; x0 .. y1: the frame's pixels
        TrimOutsideSource,  // the trimmed rectangle (left, top, w, h) is not inside the
                            // source size
        AliasNamesFrame,    // aliases[alias] is the name of frame `other`
        Overlap,            // frames `frame` and `other` (frame < other) share the pixels x0 .. y1;
                            // frames on the very same rectangle (same x, y, w, h and
                            // rotation: one image packed once for two names) do not count
    };
    Kind kind = EmptyName;
    size_t frame = 0;
    size_t other = 0;
    size_t alias = 0;
    // Half-open pixel rectangle: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct SheetCheck {
    // Sorted by frame, then by kind in the order above, then by other frame.
    std::vector<SheetProblem> problems;
    // Overlapping pairs beyond the listing limit: counted, not listed.
    uint64_t overlapsNotListed = 0;
};

// At most `maxOverlaps` overlapping pairs are listed (see model/overlaps.h for which).
// Without `sheet`, frames are checked only against the sheet's left and top edges.
SheetCheck CheckSheet(const Descriptor& descriptor, const std::optional<SheetSize>& sheet,
                      size_t maxOverlaps = 1000);
