#pragma once
// The CSS sprite sheet reader. Portable.
//
// A sprite is a rule `.NAME { ... }` whose declarations give the sheet and the
// piece's place and size:
//  - `background: url(SHEET) ... -Xpx -Ypx` (or `background-image: url(SHEET)` and
//    `background-position: -Xpx -Ypx`): the piece's top-left on the sheet is (X, Y);
//  - `width`, `height`: the box, which is the piece as it lies on the sheet;
//  - `transform: rotate(-90deg)` (any `-prefix-transform` too): the box is shown
//    turned counter-clockwise, so the piece lies on the sheet turned clockwise and
//    its upright size is (height, width); `rotate(90deg)` is the other way round;
//    other angles but 0 are refused;
//  - `margin-left`, `margin-top` (or `margin`): the trimmed piece's place inside
//    the source. The source size is not stated: the trim holds the least canvas,
//    (left + w) x (top + h), with `sourceStated` false. A rule without margins has
//    no trim.
// NAME is the selector after its '.', trimmed; a backslash starts a CSS escape
// (backslash and a character, or backslash, one to six hex digits and an optional
// white space), everything else is literal ("dir/a.png" stays so). Each rule's url
// is a page (the same url, the same page). Comments, at-rules and rules that are no
// sprite are skipped. Lengths are px or unitless, cut to their integer part.
//
// A file is of this format when it parses as rules and at least one is a sprite; a
// selector that holds '<' means the file is not CSS (an HTML page is none). Before
// the first sprite rule a fault is NotThisFormat, after it Refused with a reason.
//
// Bounds: input up to 1 GiB, names up to 4 KiB. No exception leaves the reader.

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadCssSheet(const char* bytes, size_t size);
