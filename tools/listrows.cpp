#include "tools/listrows.h"

#include "model/viewtexts.h"

std::string ListRows(const Descriptor& descriptor, bool all)
{
    const size_t rows = all ? descriptor.sprites.size() : descriptor.SpriteCount();
    std::string out;
    for (size_t i = 0; i < rows; ++i) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (column > 0) out += '\t';
            out += CellText(int(i), descriptor.sprites[i], column);
        }
        out += '\n';
    }
    return out;
}
