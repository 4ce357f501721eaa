#pragma once
// The lister's JSON document: everything the descriptor says of every frame, which
// reader read it, and the sheet's size from its PNG. UTF-8; one frame a line.
//
//   {
//     "descriptor": "PATH",
//     "reader": "positional" | "plist" | "json",
//     "format": N,
//     "sheet": {"file": "PATH.png", "w": W, "h": H},   (null without a readable PNG)
//     "frames": [
//       {"index": I, "name": "...", "x": X, "y": Y, "w": W, "h": H, "rotated": false,
//        "trim": {"sourceW": SW, "sourceH": SH, "left": L, "top": T}, "aliases": ["..."]},
//       ...
//     ]
//   }
//
// "trim" is there only when the descriptor states it. Frames are the rows the window
// lists (with `all`, the positional reader's pseudo-record too), in the same order
// and with the same index. Portable.

#include <optional>
#include <string>

#include "record/sprite.h"

struct ListedSheet {
    std::string file;  // UTF-8
    int w = 0;
    int h = 0;
};

// "positional", "plist" (the reader by keys) or "json".
const char* ReaderName(DescriptorReader reader);

void AppendDescriptorJson(std::string& out, const std::string& descriptorFile, const Descriptor& descriptor,
                          bool all, const std::optional<ListedSheet>& sheet);
