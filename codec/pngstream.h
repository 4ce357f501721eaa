#pragma once
// Decoding one kind of PNG straight into a caller's rows, reading the file as a
// stream: 8-bit RGBA (colour type 6), not interlaced, with no chunk that asks
// for colour correction (gAMA, cHRM, iCCP, sRGB). Portable (zlib).
//
// The rows are written as 4 bytes a pixel in the order blue, green, red, alpha,
// straight alpha: the layout of a 32-bit ARGB bitmap in memory on Windows. For
// this kind every decoder gives the same samples (PNG defines them exactly; there
// is nothing to convert but the byte order), so a caller can use these rows where
// another decoder's would be used, and use that other decoder for anything that
// is declined.
//
// Everything is checked as it is read: the signature, every chunk's CRC, the
// header's fields, the zlib stream and its checksum, that the image data holds
// exactly the rows the header calls for, and that IEND ends the file's chunks.
// Widths and heights above kMaxImageSide (codec/image.h) are declined before the
// caller is asked for rows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pngstream {

// Where the PNG's bytes come from.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to `max` bytes into `to`; returns how many, 0 at the end or on an error.
    virtual size_t Read(uint8_t* to, size_t max) = 0;
};

// A source over bytes in memory.
class MemorySource : public Source {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
    size_t Read(uint8_t* to, size_t max) override;

private:
    const uint8_t* m_data;
    size_t m_left;
};

enum class Result {
    Decoded,   // every row written
    Declined,  // another kind of PNG (or the caller declined): nothing was written
    Broken,    // not a valid PNG, or it ends early: rows may be partly written
};

// Asked once, after the header and before any pixel: where row 0 starts and how
// many bytes lie from one row's start to the next's (at least width * 4). Returns
// null to decline (say, no memory).
using RowsFor = std::function<uint8_t*(uint32_t width, uint32_t height, size_t& stride)>;

// Decodes `in` into the rows `rowsFor` gives. `why` says, in one English sentence,
// why a PNG was declined or found broken.
Result DecodeBgra(Source& in, const RowsFor& rowsFor, std::string& why);

}  // namespace pngstream
