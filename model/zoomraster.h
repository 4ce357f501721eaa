#pragma once
// The pixels of a zoomed view of the sheet (SheetZoom), drawn into a buffer that
// already holds the window's background. Portable: the window only hands over the
// buffer and puts it on the screen.
//
//  - 100 % and above: each client pixel shows the sheet pixel under its centre
//    (nearest neighbour), so pixels are sharp squares; from 800 % a one-pixel grid
//    marks the first column and row of every sheet pixel.
//  - below 100 %: smooth, from a pyramid of halved copies of the sheet made once
//    (ZoomPyramid), sampled bilinearly from the level at or just above the scale.
//
// Pixels are 32 bits, 0xAARRGGBB as a number (bytes B, G, R, A in memory): what
// the PNG decoder gives and a 32-bit DIB holds. The sheet's alpha is straight (not
// premultiplied); the result is opaque: the sheet blended over the background.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/sheetzoom.h"

struct PixelRows {
    const uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;  // pixels from one row to the next
    uint32_t At(int x, int y) const { return data[size_t(y) * stride + size_t(x)]; }
};

struct TargetRows {
    uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;  // pixels from one row to the next
    int left = 0;       // the client pixel of data[0]
    int top = 0;
};

// The level a view at `scale` (below 1) is drawn from: the largest k with
// 2^-k >= scale (0 from 1 up).
int PyramidLevelFor(double scale);

// Halved copies of a sheet, premultiplied by alpha: level k (k >= 1) is the sheet
// reduced 2^k times, each pixel the mean of a 2 x 2 block of level k - 1 (a block
// cut by the right or bottom edge repeats its last column or row).
class ZoomPyramid {
public:
    struct Level {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
    };

    void Clear() { std::vector<Level>().swap(m_levels); }
    // Makes the levels 1 to `level` not made yet from `sheet`. False when memory
    // ran out; the levels made before stay.
    bool Ensure(const PixelRows& sheet, int level);
    int Levels() const { return int(m_levels.size()); }
    const Level& At(int level) const { return m_levels[size_t(level - 1)]; }
    size_t Bytes() const;

private:
    std::vector<Level> m_levels;
};

// Draws the sheet as `zoom` shows it into the area's pixels inside `target`; the
// target's pixels outside the area, and those of the area the sheet does not
// cover, keep the background. Nothing for a fit view or no sheet. False when the
// pyramid could not be made (memory): the area keeps its background.
bool RenderZoomed(const SheetZoom& zoom, const PixelRows& sheet, ZoomPyramid& pyramid, const TargetRows& target);
