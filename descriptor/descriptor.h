#pragma once
// ReadDescriptor: reads a sprite sheet's descriptor file into a Descriptor. This is
// the one place that decides which reader reads a file; the window and the tools
// both read through it. Portable; no exception leaves it.
//
// The file is read by its content, whatever its name:
//  1. a well-formed XML property list is read by its keys;
//  2. a JSON document (hash, array or multi-texture form) is read by its members;
//  3. anything else is read by line position, in the packing tool's format-2
//     layout, as far as that gives sprites.

#include <string>

#include "framework/core/clist.h"
#include "framework/core/cstring.h"
#include "plist/pngcfg.h"
#include "record/sprite.h"

// The largest descriptor read; a larger file is refused.
constexpr size_t kMaxDescriptorBytes = size_t(1) << 30;

struct DescriptorRead {
    enum Status {
        Read,            // `descriptor` holds the file's records (possibly none)
        CannotOpen,      // the file cannot be opened
        Failed,          // opened, but reading it failed part way (or memory ran out)
        NotADescriptor,  // read, but it describes no sprites: not a descriptor, or refused
    };
    Status status = Read;
    std::string reason;  // what went wrong, in English, naming the file; empty when Read
    Descriptor descriptor;
};

// `imageName`: for a multi-texture JSON file, the entry whose image has that file
// name is read; empty: the first entry.
DescriptorRead ReadDescriptor(const CString& path, const std::string& imageName = std::string());

// The file read by line position alone, every record the positional reader makes
// (its trailing pseudo-record included), whatever the file holds.
DescriptorRead ReadByLinePosition(const CString& path);

// The descriptor of the sheet whose descriptor path is `plistPath` (the sheet's
// path with "plist" for "png"): that file, or when there is no such file, the
// ".json" file beside it, read for the entry of image `pngName`.
DescriptorRead ReadSheetDescriptor(const CString& plistPath, const CString& pngName);

// The positional reader's records as a Descriptor: the last one is its pseudo-record.
Descriptor FromPositional(const CList<PNGCfg, PNGCfg>& records);
