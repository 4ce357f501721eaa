#pragma once
// Image: pixels in memory, as the PNG codecs hand them out and take them in and
// as the sprite cutter works on them. Portable.
//
// Row-major, top row first, 4 bytes a pixel in the order red, green, blue, alpha,
// 8 bits each, straight (not premultiplied) alpha; rows follow each other without
// padding, so rgba holds exactly width * height * 4 bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest width or height this program makes or reads: 16384 x 16384 pixels
// are 1 GiB of RGBA. Larger sizes are refused before anything is allocated.
constexpr int kMaxImageSide = 16384;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    size_t Stride() const { return size_t(width) * 4; }
    uint8_t* Row(int y) { return rgba.data() + size_t(y) * Stride(); }
    const uint8_t* Row(int y) const { return rgba.data() + size_t(y) * Stride(); }
    // Whether rgba holds exactly the pixels the size calls for.
    bool IsConsistent() const
    {
        return width >= 0 && height >= 0 && rgba.size() == size_t(width) * size_t(height) * 4;
    }
};
