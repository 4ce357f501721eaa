#include "export/cutframe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

std::string SizeText(long long w, long long h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

// A half-open span [begin, end) of sheet columns or rows, in 64 bits so that
// coordinates near the int limits cannot overflow.
struct Span {
    int64_t begin;
    int64_t end;
};

// The part of [start, start + length) that lies within [0, limit).
Span Clip(int start, int length, int limit)
{
    const int64_t begin = std::max<int64_t>(start, 0);
    const int64_t end = std::min<int64_t>(int64_t(start) + length, limit);
    return {begin, std::max(begin, end)};
}

// Pixels are copied as 4-byte units; memcpy keeps the access free of alignment
// and aliasing assumptions and compiles to one load and one store.
inline void CopyPixel(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 4);
}

// Square blocks of the rotated copy: a block reads kBlock sheet rows, each on its
// own memory page on a large sheet, and all of them stay in the first-level cache
// and the address cache while the block's columns are written out. 8 measured
// fastest (cutframe_bench: 2.8 times faster than whole columns; 16 and 32 lie
// between).
constexpr int64_t kBlock = 8;

}  // namespace

bool FrameImageSize(const Sprite& s, const CutOptions& options, int& width, int& height, std::string& error)
{
    if (s.w <= 0 || s.h <= 0) {
        error = "The frame's size " + SizeText(s.w, s.h) + " is not positive.";
        return false;
    }
    if (options.untrim && s.trim) {
        const SpriteTrim& t = *s.trim;
        if (t.sourceW <= 0 || t.sourceH <= 0) {
            error = "The source size " + SizeText(t.sourceW, t.sourceH) + " is not positive.";
            return false;
        }
        if (t.sourceW > kMaxImageSide || t.sourceH > kMaxImageSide) {
            error = "The source size " + SizeText(t.sourceW, t.sourceH) + " is larger than " +
                    SizeText(kMaxImageSide, kMaxImageSide) + ".";
            return false;
        }
        if (t.left < 0 || t.top < 0 || int64_t(t.left) + s.w > t.sourceW ||
            int64_t(t.top) + s.h > t.sourceH) {
            error = "The trimmed rectangle " + SizeText(s.w, s.h) + " at (" + std::to_string(t.left) + ", " +
                    std::to_string(t.top) + ") does not fit in the source size " +
                    SizeText(t.sourceW, t.sourceH) + ".";
            return false;
        }
        width = t.sourceW;
        height = t.sourceH;
        return true;
    }
    if (s.w > kMaxImageSide || s.h > kMaxImageSide) {
        error = "The frame's size " + SizeText(s.w, s.h) + " is larger than " +
                SizeText(kMaxImageSide, kMaxImageSide) + ".";
        return false;
    }
    width = s.w;
    height = s.h;
    return true;
}

bool CutFrame(const Image& sheet, const Sprite& s, const CutOptions& options, Image& out, std::string& error)
{
    if (!sheet.IsConsistent()) {
        error = "The sheet's pixels do not match its size " + SizeText(sheet.width, sheet.height) + ".";
        return false;
    }
    int width = 0, height = 0;
    if (!FrameImageSize(s, options, width, height, error)) return false;

    // Where the upright piece's top-left pixel goes in the image.
    const bool placed = options.untrim && s.trim;
    const int64_t left = placed ? s.trim->left : 0;
    const int64_t top = placed ? s.trim->top : 0;

    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);

    const Span cols = Clip(s.x, s.SheetWidth(), sheet.width);
    const Span rows = Clip(s.y, s.SheetHeight(), sheet.height);
    if (cols.begin == cols.end || rows.begin == rows.end) return true;

    if (!s.rotated) {
        // Sheet pixel (c, r) is upright pixel (c - x, r - y): whole row pieces.
        const size_t bytes = size_t(cols.end - cols.begin) * 4;
        for (int64_t r = rows.begin; r < rows.end; ++r) {
            const uint8_t* from = sheet.Row(int(r)) + size_t(cols.begin) * 4;
            uint8_t* to = out.Row(int(top + (r - s.y))) + size_t(left + (cols.begin - s.x)) * 4;
            std::memcpy(to, from, bytes);
        }
        return true;
    }

    // Rotated: the piece lies turned 90 degrees clockwise, so sheet pixel (c, r) is
    // upright pixel (u, v) = (r - y, x + h - 1 - c). A sheet column becomes an image
    // row read top to bottom; blocks keep the strided reads in the cache.
    // Counter-clockwise, sheet pixel (c, r) is upright pixel (y + w - 1 - r, c - x):
    // a sheet column becomes an image row read bottom to top.
    const size_t sheetStride = sheet.Stride();
    const int64_t lastColumn = int64_t(s.x) + s.h - 1;
    const int64_t lastRow = int64_t(s.y) + s.w - 1;
    for (int64_t rb = rows.begin; rb < rows.end; rb += kBlock) {
        const int64_t re = std::min(rb + kBlock, rows.end);
        for (int64_t cb = cols.begin; cb < cols.end; cb += kBlock) {
            const int64_t ce = std::min(cb + kBlock, cols.end);
            for (int64_t c = cb; c < ce; ++c) {
                const uint8_t* from = sheet.rgba.data() + size_t(rb) * sheetStride + size_t(c) * 4;
                if (s.counterClockwise) {
                    uint8_t* to = out.Row(int(top + (c - s.x))) + size_t(left + (lastRow - rb)) * 4;
                    for (int64_t r = rb; r < re; ++r, from += sheetStride, to -= 4) CopyPixel(to, from);
                } else {
                    uint8_t* to = out.Row(int(top + (lastColumn - c))) + size_t(left + (rb - s.y)) * 4;
                    for (int64_t r = rb; r < re; ++r, from += sheetStride, to += 4) CopyPixel(to, from);
                }
            }
        }
    }
    return true;
}

bool FrameInsideSheet(const Sprite& s, int sheetWidth, int sheetHeight)
{
    return s.x >= 0 && s.y >= 0 && int64_t(s.x) + s.SheetWidth() <= sheetWidth &&
           int64_t(s.y) + s.SheetHeight() <= sheetHeight;
}
