#pragma once
// The lister's JSON document: everything the descriptor says of every frame, which
// reader read it, and the sheet's size from its PNG. UTF-8; one frame a line.
//
//   {
//     "descriptor": "PATH",
//     "reader": "positional" | "plist" | "json" | "starling" | "xml" | "uikit" | "libgdx" |
//               "unity" | "godot" | "egret2d" | "aseprite" | "paper2d" | "css",
//     "format": N,
//     "sheet": {"file": "PATH.png", "w": W, "h": H},   (null without a readable PNG)
//     "pages": [{"image": "NAME.png", "w": W, "h": H}, ...],
//     "frameTags": [{"name": "...", "from": F, "to": T, "direction": "forward"}, ...],
//     "frames": [
//       {"index": I, "name": "...", "x": X, "y": Y, "w": W, "h": H, "rotated": false,
//        "trim": {"sourceW": SW, "sourceH": SH, "left": L, "top": T}, "aliases": ["..."],
//        "counterClockwise": false, "page": P, "image": "NAME.png",
//        "sequence": {"name": "...", "index": N}, "duration": MS},
//       ...
//     ]
//   }
//
// "trim" is there only when the descriptor states it, and null where the format
// cannot state a source size; its sourceW and sourceH are null where the format
// states the trim's place but not the source size (CSS). "rotated" and
// "counterClockwise" are null where the format cannot state a rotation. "image" is
// the name of the frame's page image (null when the descriptor names none),
// "sequence" null for a frame of no numbered sequence, "duration" null where not
// stated. Frames are the rows the window lists (with `all`, the positional reader's
// pseudo-record too), in the same order and with the same index; of a descriptor of
// several pages, the frames of every page. Portable.

#include <optional>
#include <string>

#include "record/sprite.h"

struct ListedSheet {
    std::string file;  // UTF-8
    int w = 0;
    int h = 0;
};

// The reader's name: "positional", "plist" (the reader by keys), "json", ...
const char* ReaderName(DescriptorReader reader);

void AppendDescriptorJson(std::string& out, const std::string& descriptorFile, const Descriptor& descriptor,
                          bool all, const std::optional<ListedSheet>& sheet);
