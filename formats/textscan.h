#pragma once
// What the readers of the text formats (libGDX / Spine atlases, Unity sheets, CSS
// sprite rules) share: lines, trimming, numbers cut to their integer part, the
// classes of bytes a reader must look for, UTF-8 checks. Portable; nothing here
// allocates or throws.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/core/utf8.h"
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

// A number (optional sign, digits with an optional fraction and exponent; white
// space around it), cut to its integer part toward zero and clamped to int. The
// usual form (an optional minus and one to nine digits) is read here, any other by
// the full rules.
inline bool ParseInt(std::string_view text, int& out)
{
    const char* p = text.data();
    const char* e = p + text.size();
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && IsBlank(e[-1])) --e;
    const bool negative = p < e && *p == '-';
    const char* q = p + (negative ? 1 : 0);
    if (q < e && e - q <= 9) {
        int v = 0;
        const char* r = q;
        while (r < e && static_cast<unsigned char>(*r - '0') < 10) v = v * 10 + (*r++ - '0');
        if (r == e) {
            out = negative ? -v : v;
            return true;
        }
    }
    plistvalue::Number n;
    if (!plistvalue::ParseNumber(text, n)) return false;
    out = n.truncated;
    return true;
}

// One number of a list at p, up to the separator `sep` or `end`: the number as
// ParseInt reads it. p moves past the separator; `more` says whether there was one.
inline bool IntField(const char*& p, const char* end, char sep, int& out, bool& more)
{
    const char* q = p;
    while (q < end && (*q == ' ' || *q == '\t')) ++q;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    int v = 0;
    while (q < end && q - digits < 9 && static_cast<unsigned char>(*q - '0') < 10) v = v * 10 + (*q++ - '0');
    const char* r = q;
    while (r < end && IsBlank(*r)) ++r;
    if (q > digits && (r == end || *r == sep)) {
        out = negative ? -v : v;
        more = r < end;
        p = more ? r + 1 : r;
        return true;
    }
    // Any other form of number, by the full rules.
    while (r < end && *r != sep) ++r;
    if (!ParseInt(std::string_view(p, size_t(r - p)), out)) return false;
    more = r < end;
    p = more ? r + 1 : r;
    return true;
}

// Splits `text` at `separator` into exactly `count` numbers (each trimmed); false
// when there are more or fewer, or one is no number.
inline bool ParseInts(std::string_view text, char separator, int* out, size_t count)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    for (size_t i = 0; i < count; ++i) {
        bool more = false;
        if (!IntField(p, end, separator, out[i], more)) return false;
        if (more != (i + 1 < count)) return false;
    }
    return true;
}

// What a byte is to the readers, as bits.
enum : unsigned char {
    kByteColon = 1,
    kByteAngle = 2,
    kBytePercent = 4,
    kByteControl = 8,  // below U+0020 but tab and CR, or DEL
    kByteHigh = 16,    // 0x80 or more
};

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 0x20; ++c)
            if (c != '\t' && c != '\r') of[c] = kByteControl;
        of[0x7F] = kByteControl;
        for (int c = 0x80; c < 0x100; ++c) of[c] = kByteHigh;
        of[int(':')] = kByteColon;
        of[int('<')] = kByteAngle;
        of[int('%')] = kBytePercent;
    }
};
inline constexpr ByteClasses kByteClasses{};

// The classes of the bytes of a text, joined: one pass without branches (a branch
// per byte that follows letters and digits would cost more than the rest of a
// reader).
inline unsigned Classes(std::string_view s)
{
    unsigned flags = 0;
    for (const char c : s) flags |= kByteClasses.of[static_cast<unsigned char>(c)];
    return flags;
}

// The lines of a text, one at a time, without their line feed and the blanks at
// either end; a last line without a line feed counts. Numbers from 1.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : m_p(text.data()), m_end(m_p + text.size()) {}

    bool Next(std::string_view& line)
    {
        if (m_p == m_end) return false;
        const char* b = m_p;
        const char* feed = static_cast<const char*>(std::memchr(m_p, '\n', size_t(m_end - m_p)));
        const char* e = feed ? feed : m_end;
        m_p = feed ? feed + 1 : m_end;
        ++m_number;
        while (b < e && IsBlank(*b)) ++b;
        while (e > b && IsBlank(e[-1])) --e;
        line = std::string_view(b, size_t(e - b));
        return true;
    }

    size_t Number() const { return m_number; }

private:
    const char* m_p;
    const char* m_end;
    size_t m_number = 0;
};

// Whether the bytes are strict UTF-8 (shortest forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence).
inline bool IsUtf8(std::string_view s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* const end = p + s.size();
    while (p < end) {
        const size_t length = Utf8SequenceLength(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

}  // namespace textscan
