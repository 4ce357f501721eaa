#pragma once
// The Godot sprite sheet reader (TexturePacker's ".tpsheet" / ".tpset" JSON).
// Portable.
//
// The document is an object whose "textures" array holds entries {image, size {w,
// h}, sprites [...]}; every entry is a page (its image as written, maybe empty, and
// its size), and each of its sprites {filename, region {x, y, w, h}, margin {x, y,
// w, h}} lies on that page. region is the trimmed piece on the sheet, upright;
// margin x, y place it inside the source, and margin w, h are what trimming took
// away in all, so the source is (region.w + margin.w) x (region.h + margin.h). A
// sprite without a margin object has no trim. The format holds no rotation: sprites
// are never rotated, and the descriptor says so. Numbers are cut to their integer
// part.
//
// A document is of this format when an entry of "textures" has a "sprites" array
// (a multi-texture JSON file has "frames" there instead); anything else is
// NotThisFormat. One that is, but is malformed or beyond the bounds (1 GiB, 64
// levels, names of 4 KiB), is Refused with a reason. No exception leaves the reader.

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadGodotSheet(const char* bytes, size_t size);
