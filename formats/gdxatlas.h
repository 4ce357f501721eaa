#pragma once
// The libGDX / Spine texture atlas reader (text, usually ".atlas"). Portable.
//
// A page is an image name line followed by its fields (`size: W, H`, `format:`,
// `filter:`, `repeat:`, `pma:`, `scale:`); then regions, each a name line followed by
// its fields. A blank line ends a page; several pages may follow one another. Both
// syntaxes are read, by key:
//  - older: `rotate: true|false`, `xy: x, y`, `size: w, h`, `orig: W, H`,
//    `offset: left, bottom`, `index: n` (and `split`, `pad`, which carry nothing here);
//  - newer: `bounds: x, y, w, h`, `offsets: left, bottom, W, H`, `rotate: DEGREES`,
//    and any further named lists, which are skipped.
// w and h are the upright size. A region turned 90 degrees lies on the page turned
// counter-clockwise (`rotated` and `counterClockwise`); 270 degrees is a clockwise
// turn; any angle but 0, 90 and 270 (taken modulo 360) is refused: the record holds
// no other turn. Offsets count from the bottom-left: the trimmed rectangle's top inside the
// source is H - bottom - h. A region with `index` >= 0 is named NAME_INDEX, and
// keeps NAME as its `sequence` and the index.
//
// Recognised by its structure: the first line that is not blank is a page name (no
// ':'), and the page or its first region goes on with a field libGDX knows, with a
// value of the right form. A line that would be taken as a name and holds '<' means
// the file is no atlas (an XML declaration never reads as a page). Before that
// structure is seen, anything else is NotThisFormat; after it, a fault is Refused
// with the line's number. Numbers are cut to their integer part.
//
// Bounds: input up to 1 GiB, names up to 4 KiB. No exception leaves the reader.

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadGdxAtlas(const char* bytes, size_t size);
