#pragma once
// The Unity sprite sheet reader (TexturePacker's ".tpsheet" text). Portable.
//
// `#` lines are comments; `:key=value` lines are headers: `:format=` (a number),
// `:texture=` (the sheet image: the one page), `:size=WxH` (the sheet size, needed:
// y counts from the bottom); other headers are skipped. Every other line that is not
// blank is a sprite: `name;x;y;w;h` and then pivot, borders and whatever later
// versions append, all skipped; white space may stand around each field. y is the
// distance from the sheet's bottom to the rectangle's bottom edge, so the top is
// H - y - h. Names are percent-escaped: each %XX stands for its byte, and the bytes
// must then be UTF-8. The format holds no rotation and no source size: sprites are
// never rotated and carry no trim, and the descriptor says so.
//
// Recognised by its header: the first character that is not white space is '#' or
// ':', and a `:format=NUMBER` line comes before the first sprite line. A line that
// would be taken as a sprite and holds '<' means the file is not such a sheet. Before
// the header is seen, anything else is NotThisFormat; after it, a fault is Refused
// with the line's number. Numbers are cut to their integer part.
//
// Bounds: input up to 1 GiB, names up to 4 KiB. No exception leaves the reader.

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadUnitySheet(const char* bytes, size_t size);
