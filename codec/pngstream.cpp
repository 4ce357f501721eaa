/*
 * Turns a PNG stream into blue-green-red-alpha rows in a single forward pass, with one decoded row
 * and its predecessor as the only pixel buffers. The entry function reads the header and the
 * chunks before the image data itself, asks the caller for rows at the first IDAT, then hands the
 * same source to a decoder object that inflates, unfilters and stores row by row. The split also
 * decides the verdict: trouble found before the rows are handed over is Declined, trouble after
 * that is Broken. Each stage picks up the source exactly where the previous one stopped, so the
 * order of reads is the format's own order.
 */
#include "codec/pngstream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/image.h"

namespace pngstream {

size_t MemorySource::Read(uint8_t* to, size_t max)
{
    // A request larger than the rest is cut to the rest, so once everything is consumed n is 0,
    // which callers take as the end. The copy is skipped for n == 0 because an empty source may
    // hold a null pointer, which memcpy must not be given.
    const size_t n = std::min(max, m_left);
    if (n) std::memcpy(to, m_data, n);
    m_data += n;
    m_left -= n;
    return n;
}

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Reads a big-endian number, PNG's byte order: 00 00 01 00 gives 256. Each byte is widened to
// uint32_t first, since a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Packs a four-letter chunk name the way Be32 reads it from the file, so types compare as plain
// integers: "IDAT" is 0x49444154. The array parameter of five accepts just four letters and their
// terminator.
uint32_t Tag(const char (&t)[5])
{
    return Be32(reinterpret_cast<const uint8_t*>(t));
}

// Reads exactly n bytes; false when the source ends first.
bool ReadExactly(Source& in, uint8_t* to, size_t n)
{
    // A source may return fewer bytes than asked for without being at its end, so it is asked
    // again until n is used up. Bytes already read stay consumed on failure.
    while (n) {
        const size_t got = in.Read(to, n);
        if (got == 0) return false;
        to += got;
        n -= got;
    }
    return true;
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With a =
// 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c is returned. Ties
// must go to a, then b, or the result differs from what the encoder predicted. The arithmetic is
// in int because the estimate can be below 0 or above 255.
uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return pb <= pc ? uint8_t(b) : uint8_t(c);
}

// Undoes a row's filter in place; `prev` is the previous row's unfiltered bytes
// (zeros for the first row). 4 bytes a pixel.
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n)
{
    switch (type) {
        case 0:
            return true;
        case 1:
            // Sums wrap modulo 256, as the filters require: 200 + 100 gives 44. The loop must run
            // upwards, because row[i - 4] has to be restored already. The first pixel has no left
            // neighbour and stays as it is.
            for (size_t i = 4; i < n; ++i) row[i] = uint8_t(row[i] + row[i - 4]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
            return true;
        case 3:
            // For the first pixel the left neighbour counts as 0, so the average is half the byte
            // above.
            for (size_t i = 0; i < 4 && i < n; ++i) row[i] = uint8_t(row[i] + (prev[i] >> 1));
            // The two bytes are added as int, so the ninth bit survives the halving: (200 + 101)
            // >> 1 is 150.
            for (size_t i = 4; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - 4] + prev[i]) >> 1));
            return true;
        case 4:
            // With left and upper left both 0 the predictor always comes out as the byte above, so
            // it is added directly.
            for (size_t i = 0; i < 4 && i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
            for (size_t i = 4; i < n; ++i) row[i] = uint8_t(row[i] + Paeth(row[i - 4], prev[i], prev[i - 4]));
            return true;
        default:
            return false;
    }
}

// RGBA -> BGRA into the caller's row.
void StoreBgra(const uint8_t* rgba, uint8_t* out, size_t pixels)
{
    // Writes to a separate buffer rather than swapping in place: the source row must keep its RGBA
    // order, as the next row's filter refers to it.
    for (size_t i = 0; i < pixels; ++i, rgba += 4, out += 4) {
        out[0] = rgba[2];
        out[1] = rgba[1];
        out[2] = rgba[0];
        out[3] = rgba[3];
    }
}

// Owns a zlib inflate state for the length of a scope, so that every return from the decoding loop
// releases it. Copying is disabled because two copies would end the same state.
class Inflater {
public:
    Inflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    ~Inflater()
    {
        if (m_ok) inflateEnd(&m_z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool Ok() const { return m_ok; }
    z_stream& Z() { return m_z; }

private:
    // Zeroed before inflateInit: null allocator fields select zlib's own allocator, and no input
    // is present until the caller supplies some.
    z_stream m_z = {};
    bool m_ok = false;
};

// Decodes the image data and checks the chunks that follow, once the header,
// the chunks before the first IDAT and that IDAT's length are read.
class Decoder {
public:
    // Keeps only references and pointers: the source and the rows must outlive the object, and
    // rows must have room for height rows placed stride bytes apart.
    Decoder(Source& in, uint32_t width, uint32_t height, uint8_t* rows, size_t stride)
        : m_in(in), m_width(width), m_height(height), m_rows(rows), m_stride(stride)
    {}

    // Alternates between inflating into the current row and feeding more IDAT bytes, treating
    // consecutive IDAT chunks as one zlib stream whose boundaries may fall anywhere, even inside a
    // row. Each pass inflates first and reads from the source only when zlib has used up its
    // input.
    Result Run(uint32_t firstLength, std::string& why)
    {
        Inflater inflater;
        if (!inflater.Ok()) return Fail(why, "The decompressor cannot be started.");
        const size_t rowBytes = size_t(m_width) * 4;
        // One extra byte in front holds the row's filter type. Since prev starts as zeros, the
        // first row needs no special case.
        std::vector<uint8_t> cur(rowBytes + 1), prev(rowBytes + 1, 0);
        std::vector<uint8_t> input(64 * 1024);
        z_stream& z = inflater.Z();
        uint32_t left = firstLength;  // bytes of the present IDAT not yet read
        // A chunk's CRC covers its type as well as its data but not its length, so it is seeded
        // with the four letters.
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        bool inIdat = true;
        uint32_t row = 0;
        size_t filled = 0;  // bytes of `cur` (filter byte included) inflated so far
        uint8_t extra = 0;  // where output beyond the last row would go
        for (;;) {
            const bool allRows = row == m_height;
            // Once all rows are done, inflate still needs output space to reach the end of the
            // stream and verify its checksum. The one spare byte provides it, and also reveals
            // surplus data if it gets filled.
            z.next_out = allRows ? &extra : cur.data() + filled;
            z.avail_out = allRows ? 1 : uInt(cur.size() - filled);
            const int rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible, as on the first pass with no
            // input, so it is sorted out below instead of failing here.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Fail(why, "The image data is not a valid zlib stream.");
            if (allRows) {
                if (z.avail_out == 0) return Fail(why, "The image data holds more than its rows.");
            } else {
                filled = cur.size() - z.avail_out;
                if (filled == cur.size()) {
                    if (!Unfilter(cur[0], cur.data() + 1, prev.data() + 1, rowBytes))
                        return Fail(why, "A row has an unknown filter type.");
                    StoreBgra(cur.data() + 1, m_rows + size_t(row) * m_stride, m_width);
                    // The finished row becomes the predecessor without a copy. The old bytes now
                    // in cur do no harm, since a row is used only after it has been filled
                    // completely.
                    cur.swap(prev);
                    filled = 0;
                    ++row;
                }
            }
            // zlib reports the end only after the stream's Adler-32 has matched. It can come in
            // the same call that completes the last row, which is why row is advanced before this
            // test.
            if (rc == Z_STREAM_END) {
                if (row != m_height) return Fail(why, "The image data ends before its last row.");
                break;
            }
            // zlib may hold further output even when avail_in is 0, so it is called again before
            // more input is read. If it has nothing left, that call returns Z_BUF_ERROR and the
            // pass falls through to the reading below.
            if (!allRows && filled == 0 && rc == Z_OK) continue;  // a row was completed
            // Both input and output space were available, so a lack of progress here cannot be
            // cured by more data.
            if (z.avail_in != 0) {
                if (rc == Z_BUF_ERROR) return Fail(why, "The image data is not a valid zlib stream.");
                continue;
            }
            // More input: the rest of this IDAT, or the next IDAT.
            while (left == 0) {
                if (!inIdat) return Fail(why, "The image data ends before its last row.");
                // An IDAT may be empty; left then stays 0 and the loop moves on to the following
                // chunk, with the CRC started afresh.
                Result r = NextIdat(crc, left, inIdat, why);
                if (r != Result::Decoded) return r;
                if (inIdat)
                    crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
                else
                    return Fail(why, "The image data ends before its last row.");
            }
            const uint32_t n = std::min<uint32_t>(left, uint32_t(input.size()));
            if (!ReadExactly(m_in, input.data(), n)) return Fail(why, "The file ends inside its image data.");
            crc = crc32(crc, input.data(), n);
            left -= n;
            z.next_in = input.data();
            z.avail_in = n;
        }
        // The stream ended: nothing may follow it in this IDAT or in later ones;
        // then ancillary chunks up to IEND.
        if (z.avail_in != 0 || left != 0) return Fail(why, "The image data holds more than its rows.");
        // The first pass checks the CRC of the IDAT in which the stream ended. Later IDATs are
        // accepted only when empty, and their CRC then covers just the type.
        while (inIdat) {
            Result r = NextIdat(crc, left, inIdat, why);
            if (r != Result::Decoded) return r;
            if (!inIdat) break;
            if (left != 0) return Fail(why, "The image data holds more than its rows.");
            crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        }
        return Rest(why);
    }

private:
    static Result Fail(std::string& why, const char* text)
    {
        why = text;
        return Result::Broken;
    }

    // Checks the finished chunk's CRC and reads the next chunk's length and type.
    // Another IDAT: inIdat stays true and left is its length. Anything else: it is
    // kept for Rest and inIdat becomes false.
    Result NextIdat(uint32_t crc, uint32_t& left, bool& inIdat, std::string& why)
    {
        // Twelve bytes span the chunk boundary: the finished chunk's CRC, then the next one's
        // length and type.
        uint8_t b[12];
        if (!ReadExactly(m_in, b, 12)) return Fail(why, "The file ends inside its image data.");
        if (Be32(b) != crc) return Fail(why, "A chunk's CRC does not match its bytes.");
        const uint32_t length = Be32(b + 4), type = Be32(b + 8);
        if (length > 0x7FFFFFFFu) return Fail(why, "A chunk is longer than PNG allows.");
        if (type == Tag("IDAT")) {
            left = length;
            return Result::Decoded;
        }
        inIdat = false;
        m_pendingLength = length;
        m_pendingType = type;
        m_pending = true;
        return Result::Decoded;
    }

    // The chunks after the image data: ancillary ones are checked and skipped; IEND
    // ends the file. Bytes after IEND are not read.
    Result Rest(std::string& why)
    {
        std::vector<uint8_t> buffer(64 * 1024);
        for (;;) {
            uint32_t length, type;
            // The first header was already taken from the source by NextIdat, so it must be used
            // from here instead of being read again.
            if (m_pending) {
                length = m_pendingLength;
                type = m_pendingType;
                m_pending = false;
            } else {
                uint8_t b[8];
                if (!ReadExactly(m_in, b, 8)) return Fail(why, "The file ends before its IEND chunk.");
                length = Be32(b);
                type = Be32(b + 4);
                if (length > 0x7FFFFFFFu) return Fail(why, "A chunk is longer than PNG allows.");
            }
            const uint8_t typeBytes[4] = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8),
                                          uint8_t(type)};
            if (type == Tag("IDAT")) return Fail(why, "The image data is split by another chunk.");
            const bool end = type == Tag("IEND");
            // Bit 0x20 of the first letter is the lower-case bit, which marks a chunk as
            // ancillary: 't' (0x74) has it and may be skipped, 'P' (0x50) does not.
            if (!end && !(typeBytes[0] & 0x20)) return Fail(why, "A critical chunk follows the image data.");
            if (end && length != 0) return Fail(why, "The IEND chunk is not empty.");
            uint32_t crc = crc32(0, typeBytes, 4);
            // Reads in pieces, so a chunk's claimed length never sets the memory used: 150000
            // bytes pass as 65536, 65536 and 18928.
            for (uint32_t left = length; left;) {
                const uint32_t n = std::min<uint32_t>(left, uint32_t(buffer.size()));
                if (!ReadExactly(m_in, buffer.data(), n)) return Fail(why, "The file ends inside a chunk.");
                crc = crc32(crc, buffer.data(), n);
                left -= n;
            }
            uint8_t c[4];
            if (!ReadExactly(m_in, c, 4)) return Fail(why, "The file ends inside a chunk.");
            if (Be32(c) != crc) return Fail(why, "A chunk's CRC does not match its bytes.");
            if (end) return Result::Decoded;
        }
    }

    Source& m_in;
    uint32_t m_width, m_height;
    uint8_t* m_rows;
    size_t m_stride;
    bool m_pending = false;
    uint32_t m_pendingLength = 0, m_pendingType = 0;
};

// The counterpart of Fail for the time before any row is written, when the caller can still turn
// to another decoder.
Result Decline(std::string& why, const char* text)
{
    why = text;
    return Result::Declined;
}

}  // namespace

// Whatever the result, the bytes read so far are gone from the source, so a caller that tries
// another decoder must start again from the beginning of the data.
Result DecodeBgra(Source& in, const RowsFor& rowsFor, std::string& why)
{
    // Signature, then IHDR's length and type, its 13 data bytes and its CRC: 33 bytes, so the type
    // is at offset 12, the data at 16 and the CRC at 29.
    uint8_t head[8 + 8 + 13 + 4];
    if (!ReadExactly(in, head, sizeof head)) return Decline(why, "The file is too short for a PNG.");
    if (std::memcmp(head, kSignature, 8) != 0) return Decline(why, "The file is not a PNG.");
    if (Be32(head + 8) != 13 || Be32(head + 12) != Tag("IHDR"))
        return Decline(why, "The file does not start with a PNG header.");
    // 17 bytes are covered: the type's 4 and the data's 13.
    if (Be32(head + 29) != crc32(0, head + 12, 17)) return Decline(why, "The header's CRC does not match.");
    const uint8_t* h = head + 16;
    const uint32_t width = Be32(h), height = Be32(h + 4);
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) || height > uint32_t(kMaxImageSide))
        return Decline(why, "The image's size is zero or too large.");
    if (h[8] != 8 || h[9] != 6) return Decline(why, "The image is not 8-bit RGBA.");
    if (h[10] != 0 || h[11] != 0 || h[12] != 0)
        return Decline(why, "The image is interlaced or uses an unknown method.");

    // The chunks before the image data: any that asks for colour correction, or
    // that this decoder does not know and must not skip, declines.
    std::vector<uint8_t> buffer(4096);
    for (;;) {
        uint8_t b[8];
        if (!ReadExactly(in, b, 8)) return Decline(why, "The file ends before its image data.");
        const uint32_t length = Be32(b), type = Be32(b + 4);
        if (length > 0x7FFFFFFFu) return Decline(why, "A chunk is longer than PNG allows.");
        if (type == Tag("IDAT")) {
            // The rows are requested only now, so a file declined for an earlier chunk costs the
            // caller no allocation. The stride stays 0 unless the callback sets it, and that is
            // refused too.
            size_t stride = 0;
            uint8_t* rows = rowsFor(width, height, stride);
            if (!rows || stride < size_t(width) * 4) return Decline(why, "No rows were given for the image.");
            return Decoder(in, width, height, rows, stride).Run(length, why);
        }
        if (type == Tag("gAMA") || type == Tag("cHRM") || type == Tag("iCCP") || type == Tag("sRGB"))
            return Decline(why, "The image asks for colour correction.");
        // Not allowed with an alpha channel; decoders differ in what they make of it.
        if (type == Tag("tRNS")) return Decline(why, "The image has a transparency chunk.");
        // This also stops at a palette, a second header or an IEND that comes before any image
        // data, as all of them are critical.
        if (!(b[4] & 0x20)) return Decline(why, "The image has a critical chunk this decoder does not read.");
        uint32_t crc = crc32(0, b + 4, 4);
        for (uint32_t left = length; left;) {
            const uint32_t n = std::min<uint32_t>(left, uint32_t(buffer.size()));
            if (!ReadExactly(in, buffer.data(), n)) return Decline(why, "The file ends inside a chunk.");
            crc = crc32(crc, buffer.data(), n);
            left -= n;
        }
        uint8_t c[4];
        if (!ReadExactly(in, c, 4)) return Decline(why, "The file ends inside a chunk.");
        if (Be32(c) != crc) return Decline(why, "A chunk's CRC does not match its bytes.");
    }
}

}  // namespace pngstream
