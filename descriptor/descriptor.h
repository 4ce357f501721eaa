#pragma once
// ReadDescriptor: reads a sprite sheet's descriptor file into a Descriptor. This is
// the one place that decides which reader reads a file; the window and the tools
// both read through it. Portable; no exception leaves it.
//
// The file is read by its content, whatever its name, the first reader that
// recognises it giving its records:
//  1. a file that holds "<plist" or "<key>frames</key>": a well-formed XML property
//     list is read by its keys (the cocos2d formats, UIKit); any other such file by
//     line position, in the packing tool's format-2 layout, as far as that gives
//     sprites;
//  2. JSON: Godot's and Egret2D's sheets, then the JSON reader (hash, array,
//     multi-texture, Aseprite, Paper2D);
//  3. the XML atlases (Starling, the generic form);
//  4. the text formats (libGDX / Spine atlases, Unity's .tpsheet, CSS sprite rules),
//     never on content that starts with '<' or '{'.
// A file that none recognises is not a descriptor: NotADescriptor, with the reason
// and no records. A reader that recognises its format but cannot read the file
// refuses it, with its reason.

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
    CString path;  // the file read, where the caller did not name it (ReadSheetDescriptor)
};

// Every page of a descriptor that names several images, each sprite on its `page`;
// with `imageName`, the sprites of the page whose image has that file name alone
// (else of the first page; see descriptor/pages.h).
DescriptorRead ReadDescriptor(const CString& path, const std::string& imageName = std::string());

// The same choice on `size` bytes held in memory, as the content of the file at
// `path`: the path names the file in reasons, and the positional reader reads the
// file itself (with no such file, a file that only it would read cannot be opened).
DescriptorRead ReadDescriptorContent(const char* bytes, size_t size, const CString& path);

// The file read by line position alone, every record the positional reader makes
// (its trailing pseudo-record included), whatever the file holds.
DescriptorRead ReadByLinePosition(const CString& path);

// The positional reader's records as a Descriptor: the last one is its pseudo-record.
Descriptor FromPositional(const CList<PNGCfg, PNGCfg>& records);
