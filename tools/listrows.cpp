#include "tools/listrows.h"

#include <cstdint>
#include <cstring>
#include <memory>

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

// Bytes of a row besides its name: six cells and seven separators at most.
constexpr size_t kRowRest = 6 * (kMaxCellBytes + 1) + 1;
constexpr size_t kChunkBytes = 16 * 1024;
constexpr int kRotatedColumn = 6;

// Pairs of decimal digits, "00" to "99".
struct DigitPairs {
    char c[200];
    constexpr DigitPairs() : c()
    {
        for (int i = 0; i < 100; ++i) {
            c[2 * i] = char('0' + i / 10);
            c[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

// Writes `value` in decimal at `out` (room for kMaxCellBytes), as WriteCellText
// does, two digits a step; returns the end.
char* WriteInt(char* out, int value)
{
    uint32_t u = uint32_t(value);
    if (value < 0) {
        *out++ = '-';
        u = 0u - u;
    }
    char digits[10];
    char* const end = digits + sizeof digits;
    char* d = end;
    while (u >= 100) {
        d -= 2;
        std::memcpy(d, &kPairs.c[2 * (u % 100)], 2);
        u /= 100;
    }
    if (u >= 10) {
        d -= 2;
        std::memcpy(d, &kPairs.c[2 * u], 2);
    } else {
        *--d = char('0' + u);
    }
    std::memcpy(out, d, size_t(end - d));
    return out + (end - d);
}

char* WriteBytes(char* out, const char* bytes, size_t size)
{
    std::memcpy(out, bytes, size);
    return out + size;
}

// Writes what follows a row's name at `out` (room for kRowRest): the other cells
// of the window's list (model/viewtexts.h), each after a tab, and the line feed.
char* WriteRowTail(char* out, const Sprite& sprite)
{
    const int cells[4] = {sprite.w, sprite.h, sprite.x, sprite.y};  // the columns' order
    for (int v : cells) {
        *out++ = '\t';
        out = WriteInt(out, v);
    }
    *out++ = '\t';
    out = WriteCellText(out, 0, sprite, kRotatedColumn);
    *out++ = '\n';
    return out;
}

// Writes row `index` at `out`, which has room for its name (twice it when
// `escape`) and kRowRest.
char* WriteRow(char* out, int index, const Sprite& sprite, bool escape)
{
    out = WriteInt(out, index);
    *out++ = '\t';
    out =
        escape ? WriteEscapedCell(out, sprite.name) : WriteBytes(out, sprite.name.data(), sprite.name.size());
    return WriteRowTail(out, sprite);
}

// A row whose name is too long for a chunk, appended in three pieces.
void AppendLongRow(std::string& out, int index, const Sprite& sprite, bool escape)
{
    char cells[kRowRest];
    char* p = WriteInt(cells, index);
    *p++ = '\t';
    out.append(cells, p);
    if (escape)
        AppendEscapedCell(out, sprite.name);
    else
        out += sprite.name;
    out.append(cells, WriteRowTail(cells, sprite));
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
    for (size_t i = 0; i < rows; ++i) room += descriptor.sprites[i].name.size() + kRowRest;
    out.reserve(out.size() + room);
    // Rows are written into a chunk and appended a chunk at a time:
    // one append for some hundred rows rather than three for each.
    // The chunk comes from the heap, whose pages are there already: a new stack
    // page costs a page fault.
    const std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    char* const chunk = buffer.get();
    char* p = chunk;
    for (size_t i = 0; i < rows; ++i) {
        const Sprite& sprite = descriptor.sprites[i];
        const bool escape = AnyNeedsEscape(sprite.name);
        const size_t need = (escape ? 2 : 1) * sprite.name.size() + kRowRest;
        if (size_t(chunk + kChunkBytes - p) < need) {
            out.append(chunk, p);
            p = chunk;
            if (need > kChunkBytes) {
                AppendLongRow(out, int(i), sprite, escape);
                continue;
            }
        }
        p = WriteRow(p, int(i), sprite, escape);
    }
    out.append(chunk, p);
}

std::string ListRows(const Descriptor& descriptor, bool all)
{
    std::string out;
    AppendRows(out, descriptor, all);
    return out;
}
