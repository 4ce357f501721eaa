/*
 * Builds a PNG byte by byte in memory and writes it to disk in one call. WriteKindPng turns the
 * kind into a colour type and bit depth, then appends signature, header, optional palette, image
 * data and end chunk in that order, each framed by Chunk. The image data comes from AppendRows,
 * which asks Samples for the bytes of one pixel after another and is deflated as a single stream.
 * Sample values depend on kind and position alone, so equal arguments give an equal picture.
 */
#include "tests/win/viewer/pngkinds.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace viewertest {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Most significant byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length field counts the data alone, while the CRC covers type and data, so `start` is taken
// after the length has been written. `type` must have at least four characters.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    Put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, crc32(0, png.data() + start, uInt(png.size() - start)));
}

// The samples of pixel (x, y) for `kind`, as the file stores them.
void Samples(PngKind kind, int x, int y, std::vector<uint8_t>& out)
{
    // The casts wrap modulo 256: at x = 52 the red value is 260 - 256 = 4.
    const uint8_t r = uint8_t(x * 5), g = uint8_t(y * 3), b = uint8_t(x + y), a = uint8_t(x * 7 + y * 3);
    switch (kind) {
        case PngKind::Palette:
        case PngKind::PaletteAlpha:
            // A palette index, not a colour: (10, 10) gives 3 + 2 + 100 % 7 = 7. The palette has
            // 256 entries, so a wrapped index still names one.
            out.push_back(uint8_t(x / 3 + y / 5 + (x * y) % 7));
            break;
        case PngKind::Grey:
            out.push_back(uint8_t(x + 2 * y));
            break;
        case PngKind::GreyAlpha:
            out.push_back(uint8_t(x + 2 * y));
            out.push_back(a);
            break;
        case PngKind::Rgb:
            out.insert(out.end(), {r, g, b});
            break;
        case PngKind::Rgba:
        case PngKind::RgbaInterlaced:
            out.insert(out.end(), {r, g, b, a});
            break;
        // High byte first: at (1, 0) red is 5 and the low byte 11, stored as 05 0B.
        case PngKind::Rgba16:
            // Low bytes that differ from the high ones: a decoder's reduction to 8 bits shows.
            for (uint8_t v : {r, g, b, a}) out.insert(out.end(), {v, uint8_t(x * 11 + y)});
            break;
    }
}

// Rows of the sub-image of every dx-th pixel from x0 and dy-th row from y0, each
// with filter type 0.
void AppendRows(PngKind kind, int width, int height, int x0, int y0, int dx, int dy,
                std::vector<uint8_t>& raw)
{
    // A pass without pixels must add no bytes at all. With x0 past the width, the loop below would
    // still write a filter byte for each row.
    if (x0 >= width || y0 >= height) return;
    for (int y = y0; y < height; y += dy) {
        raw.push_back(0);
        for (int x = x0; x < width; x += dx) Samples(kind, x, y, raw);
    }
}

}  // namespace

const char* KindName(PngKind kind)
{
    switch (kind) {
        case PngKind::Palette:
            return "palette";
        case PngKind::PaletteAlpha:
            return "palette+tRNS";
        case PngKind::Grey:
            return "grey";
        case PngKind::GreyAlpha:
            return "grey+alpha";
        case PngKind::Rgb:
            return "RGB";
        case PngKind::Rgba:
            return "RGBA";
        case PngKind::Rgba16:
            return "RGBA 16-bit";
        case PngKind::RgbaInterlaced:
            return "RGBA interlaced";
    }
    return "?";
}

bool WriteKindPng(const std::wstring& path, PngKind kind, int width, int height)
{
    // The defaults serve Rgba and RgbaInterlaced, which fall to `default`; Rgba16 changes the
    // depth alone.
    uint8_t colour = 6, depth = 8;
    switch (kind) {
        case PngKind::Palette:
        case PngKind::PaletteAlpha:
            colour = 3;
            break;
        case PngKind::Grey:
            colour = 0;
            break;
        case PngKind::GreyAlpha:
            colour = 4;
            break;
        case PngKind::Rgb:
            colour = 2;
            break;
        case PngKind::Rgba16:
            depth = 16;
            break;
        default:
            break;
    }
    const bool interlaced = kind == PngKind::RgbaInterlaced;
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(), {depth, colour, 0, 0, uint8_t(interlaced ? 1 : 0)});
    Chunk(png, "IHDR", header);
    // The palette has to come before the image data, and tRNS after the palette it belongs to.
    if (colour == 3) {
        std::vector<uint8_t> palette, alpha;
        for (int i = 0; i < 256; ++i) {
            palette.insert(palette.end(), {uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 3)});
            alpha.push_back(uint8_t(i * 11));
        }
        Chunk(png, "PLTE", palette);
        if (kind == PngKind::PaletteAlpha) Chunk(png, "tRNS", alpha);
    }
    std::vector<uint8_t> raw;
    if (interlaced) {
        // Adam7 passes as x0, y0, dx, dy. On an 8 x 8 image they take 1, 1, 2, 4, 8, 16 and 32
        // pixels, 64 together, so no pixel is missed or stored twice.
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) AppendRows(kind, width, height, p[0], p[1], p[2], p[3], raw);
    } else {
        AppendRows(kind, width, height, 0, 0, 1, 1, raw);
    }
    // `size` goes into compress2 as the buffer's capacity and comes back as the bytes used, hence
    // the resize before the chunk is made.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> data(size);
    if (compress2(data.data(), &size, raw.data(), uLong(raw.size()), 1) != Z_OK) return false;
    data.resize(size);
    Chunk(png, "IDAT", data);
    Chunk(png, "IEND", {});
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose stands first so that the file is closed after a short write too; buffered data that
    // fails to reach the disk shows in its result.
    return std::fclose(f) == 0 && ok;
}

}  // namespace viewertest
