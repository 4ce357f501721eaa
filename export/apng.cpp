/*
 * Builds an animated PNG in memory from ordinary still PNGs. EncodeApng checks its input, has each
 * image that a frame shows encoded, and lets Split note where the header, the other leading chunks
 * and the image data lie in that encoding. It then writes one header, the animation control, the
 * first frame's leading chunks and, for each frame, a control chunk followed by image data, all
 * newly made chunks going through PutChunk. The notes are offsets into EncodedImage::png, so those
 * bytes must stay unchanged until the output is complete.
 */
#include "export/apng.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "codec/png.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Big-endian, as PNG stores its integers; p needs four readable bytes. The casts come before the
// shifts so that a first byte of 0x80 or more is not shifted into the sign bit of an int.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Appends a chunk: length, type, data (prefix, then body), CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* prefix, size_t prefixSize,
              const uint8_t* body, size_t bodySize)
{
    // The length leaves out the type and the CRC: a 4-byte prefix with a 100-byte body says 104.
    PutU32(out, uint32_t(prefixSize + bodySize));
    // Taken after the length is written, because the CRC does not cover the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (prefixSize) out.insert(out.end(), prefix, prefix + prefixSize);
    if (bodySize) out.insert(out.end(), body, body + bodySize);
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes at most a uInt at a time.
    for (size_t at = start; at < out.size();) {
        const size_t piece = std::min<size_t>(out.size() - at, 1u << 30);
        crc = crc32(crc, out.data() + at, uInt(piece));
        at += piece;
    }
    PutU32(out, uint32_t(crc));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    PutChunk(out, type, nullptr, 0, data.data(), data.size());
}

// One encoded image, taken apart: its header, the ancillary chunks before its image
// data (whole, as written), and its image data chunks' bytes.
struct EncodedImage {
    std::vector<uint8_t> png;
    std::vector<uint8_t> header;  // IHDR's data
    std::vector<std::pair<size_t, size_t>> ancillary;  // offset and size of whole chunks in png
    std::vector<std::pair<size_t, size_t>> data;       // offset and size of IDAT data in png
};

// Walks the chunks of e.png and fills the other fields. It succeeds only on reaching IEND with a
// 13-byte IHDR and at least one IDAT seen; every other way out of the loop ends at the error
// below.
bool Split(EncodedImage& e, std::string& error)
{
    const std::vector<uint8_t>& png = e.png;
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
        error = "The PNG encoder wrote no PNG.";
        return false;
    }
    bool seenData = false;
    for (size_t at = 8; at < png.size();) {
        // A chunk takes at least 12 bytes (length, type, CRC). Testing this first keeps the
        // unsigned subtraction in the next check from wrapping round.
        if (png.size() - at < 12) break;
        const uint32_t length = ReadU32(&png[at]);
        if (length > png.size() - at - 12) break;
        const char* type = reinterpret_cast<const char*>(&png[at + 4]);
        const size_t dataAt = at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            e.header.assign(png.begin() + long(dataAt), png.begin() + long(dataAt + length));
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            e.data.emplace_back(dataAt, length);
            seenData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (e.header.size() != 13 || !seenData) break;
            return true;
        } else if (!seenData) {
            // The 12 bytes around the data are included, so the chunk can be copied whole with its
            // CRC still right. A palette would be kept here too; chunks between the image data and
            // IEND are dropped.
            e.ancillary.emplace_back(at, size_t(length) + 12);
        }
        at = dataAt + length + 4;
    }
    error = "The PNG encoder wrote a PNG that cannot be taken apart.";
    return false;
}

}  // namespace

ApngDelay DelayOfMs(long long ms)
{
    // Both parts of the delay are 16 bits wide, which sets the switch to seconds: 65535 ms stays
    // 65535/1000, while 70500 ms is rounded to 71/1.
    if (ms <= 0) return ApngDelay{0, 1000};
    if (ms <= 65535) return ApngDelay{uint16_t(ms), 1000};
    return ApngDelay{uint16_t(std::min<long long>((ms + 500) / 1000, 65535)), 1};
}

ApngDelay DelayOfFps(int fps)
{
    // The lower bound keeps den from being 0, which APNG would read as 100: fps 0 gives 1/1, a
    // whole second.
    return ApngDelay{1, uint16_t(std::max(1, std::min(fps, 65535)))};
}

bool EncodeApng(const std::vector<Image>& images, const std::vector<ApngFrame>& frames,
                std::vector<uint8_t>& apng, std::string& error)
{
    if (frames.empty() || images.empty()) {
        error = "An animation needs at least one frame.";
        return false;
    }
    const int width = images[0].width, height = images[0].height;
    for (const Image& image : images) {
        if (image.width != width || image.height != height) {
            error = "The frames of an animation differ in size.";
            return false;
        }
    }
    for (const ApngFrame& frame : frames) {
        // Must pass before the frame's image number is used as an index into shown and encoded
        // below.
        if (frame.image >= images.size()) {
            error = "A frame of the animation names no image.";
            return false;
        }
    }
    // Each frame after the first uses at least two sequence numbers, one for fcTL and one for each
    // fdAT, and PNG integers end at 2^31 - 1; hence the half.
    if (frames.size() > 0x7FFFFFFF / 2) {
        error = "The animation has too many frames.";
        return false;
    }

    // Each image that is shown is encoded once.
    std::vector<EncodedImage> encoded(images.size());
    std::vector<bool> shown(images.size(), false);
    for (const ApngFrame& frame : frames) shown[frame.image] = true;
    for (size_t i = 0; i < images.size(); ++i) {
        // Images no frame shows keep an empty entry, so the indices in encoded match those in
        // images.
        if (!shown[i]) continue;
        if (!EncodePngBytes(images[i], encoded[i].png, error) || !Split(encoded[i], error)) return false;
    }
    const EncodedImage& first = encoded[frames[0].image];
    for (size_t i = 0; i < images.size(); ++i) {
        // The file has a single IHDR, and every frame's data is decoded by it, so size, bit depth
        // and colour type must agree.
        if (shown[i] && encoded[i].header != first.header) {
            error = "The PNG encoder wrote the frames in different forms.";
            return false;
        }
    }

    std::vector<uint8_t> out;
    // Signature 8, IHDR 13 + 12, acTL 8 + 12, each fcTL 26 + 12, IEND 12. The 16 for each data
    // chunk allows for fdAT's sequence number. This only sizes the reservation: ancillary chunks
    // are not counted, and the vector grows if it must.
    size_t total = 8 + 25 + 20 + frames.size() * 38 + 12;
    for (const ApngFrame& frame : frames) {
        for (const auto& d : encoded[frame.image].data) total += d.second + 16;
    }
    out.reserve(total);
    out.insert(out.end(), kSignature, kSignature + 8);
    PutChunk(out, "IHDR", first.header);
    std::vector<uint8_t> control;
    PutU32(control, uint32_t(frames.size()));
    PutU32(control, 0);  // loops for ever
    PutChunk(out, "acTL", control);
    // What the first image's encoding says about all of them (they share one form).
    for (const auto& chunk : first.ancillary)
        out.insert(out.end(), first.png.begin() + long(chunk.first),
                   first.png.begin() + long(chunk.first + chunk.second));

    // One counter runs through fcTL and fdAT together. With two data chunks per image, the first
    // frame's fcTL takes 0 and its IDATs none; the second frame's fcTL takes 1 and its fdATs 2 and
    // 3.
    uint32_t sequence = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        const ApngFrame& frame = frames[k];
        std::vector<uint8_t> fc;
        PutU32(fc, sequence++);
        PutU32(fc, uint32_t(width));
        PutU32(fc, uint32_t(height));
        PutU32(fc, 0);  // x offset
        PutU32(fc, 0);  // y offset
        PutU16(fc, frame.delay.num);
        PutU16(fc, frame.delay.den);
        fc.push_back(0);  // dispose_op NONE
        fc.push_back(0);  // blend_op SOURCE
        PutChunk(out, "fcTL", fc);
        const EncodedImage& e = encoded[frame.image];
        for (const auto& d : e.data) {
            if (k == 0) {
                PutChunk(out, "IDAT", nullptr, 0, e.png.data() + d.first, d.second);
            } else {
                uint8_t number[4] = {uint8_t(sequence >> 24), uint8_t(sequence >> 16), uint8_t(sequence >> 8),
                                     uint8_t(sequence)};
                ++sequence;
                PutChunk(out, "fdAT", number, 4, e.png.data() + d.first, d.second);
            }
        }
    }
    PutChunk(out, "IEND", nullptr, 0, nullptr, 0);
    // The caller's vector is touched only here, so a failure leaves it as it was.
    apng.swap(out);
    return true;
}
