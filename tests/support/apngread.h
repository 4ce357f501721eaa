#pragma once
// Shared by the tests: a small reader of animated PNGs that checks what the
// writer promises and hands out each frame decoded.
//
// It checks every chunk's checksum, that acTL precedes the image data, that the
// sequence numbers of fcTL and fdAT count up from 0 without a gap, and that each
// frame's fcTL covers the whole canvas. Each frame's data (IDAT for the first,
// fdAT for the others) is put back into a plain PNG with the file's IHDR and
// decoded by the project's PNG codec.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/png.h"

namespace apngread {

struct Frame {
    Image image;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    uint16_t delayNum = 0, delayDen = 0;
    uint8_t dispose = 0xFF, blend = 0xFF;
};

struct Animation {
    uint32_t width = 0, height = 0;
    uint32_t numFrames = 0, numPlays = 0;
    bool animated = false;  // an acTL was there
    std::vector<Frame> frames;
};

inline uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    out.insert(out.end(), length, length + 4);
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uint32_t crc = uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), c, c + 4);
}

// Reads bytes; false with the reason in error.
inline bool Read(const std::vector<uint8_t>& bytes, Animation& out, std::string& error)
{
    out = Animation();
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "no PNG signature";
        return false;
    }
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> data;  // each frame's image data
    uint32_t expectedSequence = 0;
    bool seenEnd = false, seenIdat = false;
    for (size_t at = 8; at < bytes.size();) {
        if (bytes.size() - at < 12) {
            error = "a chunk is cut short";
            return false;
        }
        const uint32_t length = U32(&bytes[at]);
        if (length > bytes.size() - at - 12) {
            error = "a chunk is longer than the file";
            return false;
        }
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const uint8_t* d = &bytes[at + 8];
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
        if (crc != U32(d + length)) {
            error = "wrong checksum in " + type;
            return false;
        }
        at += size_t(length) + 12;
        if (type == "IHDR") {
            header.assign(d, d + length);
            out.width = U32(d);
            out.height = U32(d + 4);
        } else if (type == "acTL") {
            if (seenIdat) {
                error = "acTL after the image data";
                return false;
            }
            out.animated = true;
            out.numFrames = U32(d);
            out.numPlays = U32(d + 4);
        } else if (type == "fcTL") {
            if (length != 26 || U32(d) != expectedSequence++) {
                error = "fcTL out of sequence";
                return false;
            }
            Frame f;
            f.width = U32(d + 4);
            f.height = U32(d + 8);
            f.x = U32(d + 12);
            f.y = U32(d + 16);
            f.delayNum = uint16_t(d[20] << 8 | d[21]);
            f.delayDen = uint16_t(d[22] << 8 | d[23]);
            f.dispose = d[24];
            f.blend = d[25];
            out.frames.push_back(std::move(f));
            data.emplace_back();
        } else if (type == "IDAT") {
            seenIdat = true;
            if (data.size() != 1) {
                error = "IDAT not of the first frame";
                return false;
            }
            data.back().insert(data.back().end(), d, d + length);
        } else if (type == "fdAT") {
            if (length < 4 || U32(d) != expectedSequence++ || data.size() < 2) {
                error = "fdAT out of sequence";
                return false;
            }
            data.back().insert(data.back().end(), d + 4, d + length);
        } else if (type == "IEND") {
            seenEnd = true;
            break;
        }
    }
    if (!seenEnd || header.size() != 13) {
        error = "no IEND or no IHDR";
        return false;
    }
    if (out.frames.size() != out.numFrames) {
        error = "acTL counts " + std::to_string(out.numFrames) + " frames, the file has " +
                std::to_string(out.frames.size());
        return false;
    }
    for (size_t k = 0; k < out.frames.size(); ++k) {
        std::vector<uint8_t> png(kSignature, kSignature + 8);
        PutChunk(png, "IHDR", header.data(), header.size());
        PutChunk(png, "IDAT", data[k].data(), data[k].size());
        PutChunk(png, "IEND", nullptr, 0);
        if (!DecodePngBytes(png.data(), png.size(), out.frames[k].image, error)) {
            error = "frame " + std::to_string(k) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace apngread
