#pragma once
// The lines `lumbrack-list --check` prints: one per problem, naming the frame or
// frames by index (the row of the window's list) and name. A name is written as a
// JSON string (in quotes, with quotes, backslashes and control characters
// escaped), so that every problem stays one line. Pixel ranges are inclusive.
//
//   frame 3: empty name
//   frame 5 "a.png": same name as frame 2
//   frame 6 "b.png": no pixels (size 0x12)
//   frame 7 "c.png": outside the 122x29 sheet (columns 100..129, rows 0..9)
//   frame 7 "c.png": outside the sheet (columns -3..6, rows 0..9)      (size unknown)
//   frame 8 "d.png": trimmed rectangle (left 2, top 3, size 10x10) outside its 8x8 source
//   frame 9 "e.png": alias "a.png" is the name of frame 2
//   frames 1 "a.png" and 4 "b.png" overlap (columns 10..19, rows 5..7)
//   12 more pairs of overlapping frames not listed
//
// Portable.

#include <optional>
#include <string>

#include "model/sheetcheck.h"
#include "record/sprite.h"

void AppendProblemLines(std::string& out, const Descriptor& descriptor, const SheetCheck& check,
                        const std::optional<SheetSize>& sheet);
