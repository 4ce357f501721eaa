#pragma once
// A PNG's pixel size from its first 24 bytes: the 8-byte signature, then the IHDR
// chunk's length (13) and type, then its width and height (big-endian, 1 to
// 2^31 - 1 each). Nothing is decoded. Portable.

#include <cstddef>

#include "framework/core/cstring.h"

struct PngSize {
    enum Status {
        Read,        // w and h hold the size
        CannotOpen,  // no such file, or it cannot be read
        NotPng,      // the file does not start as a PNG does
    } status = CannotOpen;
    int w = 0;
    int h = 0;
};

constexpr size_t kPngHeaderBytes = 24;

// The size stated by the first `count` bytes of a file (Read or NotPng).
PngSize PngSizeFromHeader(const unsigned char* bytes, size_t count);

// The size of the PNG at `path`, reading its first 24 bytes only.
PngSize ReadPngSize(const CString& path);
