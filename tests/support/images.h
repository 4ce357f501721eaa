#pragma once
// Shared by the tests: a sheet whose pixels can be told apart.

#include <cstdint>

#include "codec/image.h"

// Every pixel differs from every other (up to 4096 x 4096) and none is transparent:
// red and green hold x and y, blue their high bits, alpha is 0x80 or more. A frame
// cut from the wrong place, turned the wrong way or written with its channels mixed
// up cannot look right by chance.
inline Image PatternSheet(int width, int height)
{
    Image sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = sheet.Row(y) + size_t(x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x >> 8) | ((y >> 8) << 4));
            p[3] = uint8_t(0x80 | ((x * 7 + y * 3) & 0x7F));
        }
    }
    return sheet;
}
