#pragma once
// What the readers of the text formats (libGDX / Spine atlases, Unity sheets, CSS
// sprite rules) share: lines, trimming, numbers cut to their integer part, UTF-8
// checks. Portable; nothing here allocates or throws.

#include <cstddef>
#include <string_view>

#include "plist/plistvalue.h"

namespace textscan {

constexpr size_t kMaxInput = size_t(1) << 30;  // 1 GiB
constexpr size_t kMaxName = 4096;              // bytes of one sprite name

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The text without the spaces, tabs and carriage returns at either end.
inline std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The bytes after a UTF-8 byte-order mark, if one stands first.
inline std::string_view WithoutBom(std::string_view s)
{
    if (s.size() >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF') s.remove_prefix(3);
    return s;
}

// The lines of a text, one at a time, without their line feed; a last line without
// one counts. Numbers from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}

    bool Next(std::string_view& line)
    {
        if (m_done) return false;
        const size_t feed = m_rest.find('\n');
        if (feed == std::string_view::npos) {
            line = m_rest;
            m_done = true;
            if (line.empty()) return false;
        } else {
            line = m_rest.substr(0, feed);
            m_rest.remove_prefix(feed + 1);
        }
        ++m_number;
        return true;
    }

    size_t Number() const { return m_number; }

private:
    std::string_view m_rest;
    size_t m_number = 0;
    bool m_done = false;
};

// A number (optional sign, digits with an optional fraction and exponent; white
// space around it), cut to its integer part toward zero and clamped to int.
inline bool ParseInt(std::string_view text, int& out)
{
    plistvalue::Number n;
    if (!plistvalue::ParseNumber(text, n)) return false;
    out = n.truncated;
    return true;
}

// Splits `text` at `separator` into exactly `count` numbers (each trimmed); false
// when there are more or fewer, or one is no number.
inline bool ParseInts(std::string_view text, char separator, int* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const size_t cut = text.find(separator);
        const bool last = i + 1 == count;
        if (last != (cut == std::string_view::npos)) return false;
        if (!ParseInt(last ? text : text.substr(0, cut), out[i])) return false;
        if (!last) text.remove_prefix(cut + 1);
    }
    return true;
}

// Whether the text holds a control character (below U+0020 except the tab, or DEL):
// text formats have none in a line.
inline bool HasControl(std::string_view s)
{
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F) return true;
    }
    return false;
}

// Whether the bytes are strict UTF-8 (shortest forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence).
inline bool IsUtf8(std::string_view s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* const end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        unsigned char low = 0x80, high = 0xBF;
        size_t length;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (size_t(end - p) < length || p[1] < low || p[1] > high) return false;
        for (size_t i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += length;
    }
    return true;
}

}  // namespace textscan
