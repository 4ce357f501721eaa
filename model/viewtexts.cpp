#include "model/viewtexts.h"

const char kRotatedYes[] = "\xE6\x98\xAF";  // 是
const char kRotatedNo[] = "\xE5\x90\xA6";   // 否

CString DimensionLine(float width, float height, float scale)
{
    CString line;
    line.Format(L"宽=%f    高=%f    缩放比=%f", static_cast<double>(width), static_cast<double>(height),
                static_cast<double>(scale));
    return line;
}

std::string CellText(int index, const Sprite& sprite, int column)
{
    switch (column) {
        case 0:
            return std::to_string(index);
        case 1:
            return sprite.name;
        case 2:
            return std::to_string(sprite.w);
        case 3:
            return std::to_string(sprite.h);
        case 4:
            return std::to_string(sprite.x);
        case 5:
            return std::to_string(sprite.y);
        case 6:
            return sprite.rotated ? kRotatedYes : kRotatedNo;
        default:
            return std::string();
    }
}
