#pragma once
// ReadDescriptor: reads a sprite sheet's descriptor file into a Descriptor. This is
// the one place that decides which reader reads a file; the window and the tools
// both read through it. Portable; no exception leaves it.

#include <string>

#include "framework/core/clist.h"
#include "framework/core/cstring.h"
#include "plist/pngcfg.h"
#include "plist/sprite.h"

struct DescriptorRead {
    enum Status {
        Read,        // the file was read; `descriptor` holds its records
        CannotOpen,  // the file cannot be opened
        Failed,      // opened, but reading it failed part way (or memory ran out)
    };
    Status status = Read;
    std::string reason;  // what failed, in English; empty when Read
    Descriptor descriptor;
};

DescriptorRead ReadDescriptor(const CString& path);

// The positional reader's records as a Descriptor: the last one is its pseudo-record.
Descriptor FromPositional(const CList<PNGCfg, PNGCfg>& records);
