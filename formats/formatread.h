#pragma once
// FormatRead: what each reader of a further descriptor format (XML atlases, libGDX /
// Spine, Unity, Godot, Egret2D, Aseprite, CSS) gives back. Portable.
//
// A reader first decides from the content whether the file is of its format at all:
// if not, it says NotThisFormat and the next reader is tried. A file of its format
// that it cannot read (malformed, beyond its bounds) is Refused with a reason and no
// sprites. No exception leaves a reader.

#include <string>

#include "record/sprite.h"

struct FormatRead {
    enum Status {
        Read,           // `descriptor` holds the file's records
        NotThisFormat,  // the content is not of this reader's format
        Refused,        // of this format, but unreadable: `reason` says why
    };
    Status status = NotThisFormat;
    std::string reason;  // English, without the file's name
    Descriptor descriptor;
};
