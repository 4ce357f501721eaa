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

// Folds `text` into `out` (cleared first). Bytes that are no well-formed UTF-8
// sequence are copied as they are.
void FoldInto(const std::string& text, std::string& out)
{
    out.clear();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? char(b + 32) : char(b);
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters that fold (all below U+0800).
        if ((b & 0xE0) == 0xC0 && i + 1 < n && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const char32_t c = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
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
    if (needle.size() > haystack.size()) return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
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
