#include "model/spritefind.h"

#include <algorithm>
#include <cstring>

namespace {

// The small letter of code point c, for the scripts named in the header.
char32_t FoldCodePoint(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;                            // Latin-1 capitals
    if (c >= 0x100 && c <= 0x17F) {                                          // Latin Extended-A pairs
        if (c == 0x178) return 0xFF;  // Ÿ
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic Ѐ..Џ
    return c;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// ASCII capitals to small letters; every other byte as it is.
struct AsciiFold {
    unsigned char to[256];
    AsciiFold()
    {
        for (int i = 0; i < 256; ++i) to[i] = (i >= 'A' && i <= 'Z') ? (unsigned char)(i + 32) : (unsigned char)i;
    }
};
const AsciiFold kAscii;

// Folds `text` into `out`. Bytes that are no well-formed UTF-8 sequence are copied
// as they are. Names are mostly ASCII: those take one pass through a table.
void FoldInto(const std::string& text, std::string& out)
{
    const size_t n = text.size();
    out.resize(n);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(text.data());
    char* to = &out[0];
    size_t i = 0;
    for (; i < n && from[i] < 0x80; ++i) to[i] = char(kAscii.to[from[i]]);
    if (i == n) return;
    out.resize(i);
    while (i < n) {
        const unsigned char b = from[i];
        if (b < 0x80) {
            out += char(kAscii.to[b]);
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters that fold (all below U+0800).
        if ((b & 0xE0) == 0xC0 && i + 1 < n && (from[i + 1] & 0xC0) == 0x80) {
            const char32_t c = (char32_t(b & 0x1F) << 6) | (from[i + 1] & 0x3F);
            if (c >= 0x80) {
                AppendUtf8(out, FoldCodePoint(c));
                i += 2;
                continue;
            }
        }
        out += char(b);
        ++i;
    }
}

bool Contains(const std::string& haystack, const std::string& needle)
{
    return haystack.size() >= needle.size() && haystack.find(needle) != std::string::npos;
}

}  // namespace

std::string FoldCase(const std::string& text)
{
    std::string out;
    FoldInto(text, out);
    return out;
}

FindResult FindSprite(const std::vector<Sprite>& sprites, int count, const std::string& text, int from,
                      bool down, bool matchCase)
{
    FindResult result;
    count = std::min(count, int(sprites.size()));
    if (text.empty() || count <= 0) return result;
    if (from < -1 || from >= count) from = -1;
    const std::string needle = matchCase ? text : FoldCase(text);
    std::string folded;
    folded.reserve(256);
    // Rows in search order: from the one after `from` to the end, then from the
    // other end back to `from` itself.
    int start = from < 0 ? (down ? 0 : count - 1) : (down ? from + 1 : from - 1);
    for (int step = 0; step < count; ++step) {
        int row = down ? start + step : start - step;
        bool wrapped = false;
        if (row >= count) {
            row -= count;
            wrapped = true;
        } else if (row < 0) {
            row += count;
            wrapped = true;
        }
        const std::string& name = sprites[size_t(row)].name;
        bool hit;
        if (matchCase) {
            hit = Contains(name, needle);
        } else {
            FoldInto(name, folded);
            hit = Contains(folded, needle);
        }
        if (hit) {
            result.row = row;
            result.wrapped = wrapped;
            return result;
        }
    }
    return result;
}
