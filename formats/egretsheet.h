#pragma once
// The Egret2D sprite sheet reader (JSON). Portable.
//
// The document is an object with the string "file" (the sheet image: the one page)
// and the object "frames": name -> {x, y, w, h[, offX, offY, sourceW, sourceH]}, each
// frame flat (no object or array inside it). x, y, w, h is the trimmed piece on the
// sheet; offX, offY place it inside the source of sourceW x sourceH. A frame that
// states none of the four has no trim; one that states some takes 0 for a missing
// offset and w or h for a missing source size. Other keys (hw, hh, ...) are skipped.
// The format holds no rotation: sprites are never rotated, and the descriptor says
// so. Frames keep the file's order. Numbers are cut to their integer part.
//
// Anything else (not JSON, no "file" string, no "frames" object, a frame with a
// nested value) is NotThisFormat; a document that has both and is malformed or
// beyond the bounds (1 GiB, 64 levels, names of 4 KiB) is Refused with a reason. No
// exception leaves the reader.

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadEgretSheet(const char* bytes, size_t size);
