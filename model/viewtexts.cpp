/*
 * Produces the texts of one sprite row by column number. WriteCellText picks the field and hands
 * it to a small writer that puts raw bytes at the given position, with no terminator, and returns
 * the new end, so calls can be chained into one buffer. CellText wraps it for callers that want a
 * string.
 */
#include "model/viewtexts.h"

#include <charconv>
#include <cstring>

const char kRotatedYes[] = "\xE6\x98\xAF";  // 是
const char kRotatedNo[] = "\xE5\x90\xA6";   // 否

CString DimensionLine(float width, float height, float scale)
{
    CString line;
    line.Format(L"宽=%f    高=%f    缩放比=%f", static_cast<double>(width), static_cast<double>(height),
                static_cast<double>(scale));
    return line;
}

namespace {

char* WriteInt(char* out, int value)
{
    // The bound is exactly the longest int, "-2147483648", so the conversion cannot run out of
    // room.
    return std::to_chars(out, out + kMaxCellBytes, value).ptr;
}

char* WriteText(char* out, const char* text, size_t size)
{
    std::memcpy(out, text, size);
    return out + size;
}

}  // namespace

char* WriteCellText(char* out, int index, const Sprite& sprite, int column)
{
    switch (column) {
        case 0:
            return WriteInt(out, index);
        case 1:
            return WriteText(out, sprite.name.data(), sprite.name.size());
        case 2:
            return WriteInt(out, sprite.w);
        case 3:
            return WriteInt(out, sprite.h);
        case 4:
            return WriteInt(out, sprite.x);
        case 5:
            return WriteInt(out, sprite.y);
        case 6:
            return sprite.rotated ? WriteText(out, kRotatedYes, sizeof kRotatedYes - 1)
                                  : WriteText(out, kRotatedNo, sizeof kRotatedNo - 1);
        default:
            return out;
    }
}

std::string CellText(int index, const Sprite& sprite, int column)
{
    // A name can be longer than the 11-byte array below, so it must not go through it.
    if (column == 1) return sprite.name;
    char text[kMaxCellBytes];
    return std::string(text, WriteCellText(text, index, sprite, column));
}
