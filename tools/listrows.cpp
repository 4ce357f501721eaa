#include "tools/listrows.h"

#include <cstdint>
#include <cstring>

#include "model/viewtexts.h"

namespace {

bool NeedsEscape(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '\\';
}

bool AnyNeedsEscape(std::string_view text)
{
    // Eight bytes at a time: a byte below 0x20 or a backslash sends the word to the
    // exact test (names rarely hold either).
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const uint64_t below20 = (word - kOnes * 0x20) & ~word;
        const uint64_t slash = word ^ (kOnes * '\\');
        if (((below20 | ((slash - kOnes) & ~slash)) & kHigh) == 0) continue;
        for (size_t k = i; k < i + 8; ++k)
            if (NeedsEscape(text[k])) return true;
    }
    for (; i < text.size(); ++i)
        if (NeedsEscape(text[i])) return true;
    return false;
}

constexpr int kNameColumn = 1;

// Writes `text` escaped at `out` (room for twice its size); returns the end.
char* WriteEscapedCell(char* out, std::string_view text)
{
    for (char c : text) {
        const char escaped = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\\' ? '\\' : 0;
        if (escaped) {
            *out++ = '\\';
            *out++ = escaped;
        } else {
            *out++ = c;
        }
    }
    return out;
}

}  // namespace

void AppendEscapedCell(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    out.resize(start + 2 * text.size());
    out.resize(size_t(WriteEscapedCell(&out[start], text) - &out[0]));
}

void AppendRows(std::string& out, const Descriptor& descriptor, bool all)
{
    const size_t rows = all ? descriptor.sprites.size() : descriptor.SpriteCount();
    // Room for every row at once: its name, six other cells and seven separators
    // at most. Reserved, not filled: only the pages written are touched.
    size_t room = 0;
    for (size_t i = 0; i < rows; ++i) room += descriptor.sprites[i].name.size() + 6 * (kMaxCellBytes + 1) + 1;
    out.reserve(out.size() + room);
    // Each row goes in three pieces: the index and a tab; the name; the other cells
    // with their tabs and the line feed.
    char cells[6 * (kMaxCellBytes + 1) + 1];
    for (size_t i = 0; i < rows; ++i) {
        const Sprite& sprite = descriptor.sprites[i];
        const int index = int(i);
        char* p = WriteCellText(cells, index, sprite, 0);
        *p++ = '\t';
        out.append(cells, p);
        if (AnyNeedsEscape(sprite.name))
            AppendEscapedCell(out, CellText(index, sprite, kNameColumn));  // the window's text, escaped
        else
            out += sprite.name;  // the window's text of the cell (CellText), without a copy
        p = cells;
        for (int column = kNameColumn + 1; column < kColumnCount; ++column) {
            *p++ = '\t';
            p = WriteCellText(p, index, sprite, column);
        }
        *p++ = '\n';
        out.append(cells, p);
    }
}

std::string ListRows(const Descriptor& descriptor, bool all)
{
    std::string out;
    AppendRows(out, descriptor, all);
    return out;
}
