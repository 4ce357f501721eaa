#pragma once
// What the readers of the text formats (libGDX / Spine atlases, Unity sheets, CSS
// sprite rules) share: lines, trimming, numbers cut to their integer part, the
// classes of bytes a reader must look for, UTF-8 checks. Portable; nothing here
// allocates or throws.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "framework/core/lowestbit.h"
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

// A plain integer at p, as writers write numbers: an optional minus and one to
// nine digits (the digits after a ninth are left to the caller). p moves past it;
// false, p unchanged, when no digit stands there.
inline bool PlainInt(const char*& p, const char* end, int& out)
{
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    const char* const last = end - q > 9 ? q + 9 : end;
    unsigned v = 0;
    while (q < last) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*q)) - '0';
        if (digit > 9) break;
        v = v * 10 + digit;
        ++q;
    }
    if (q == digits) return false;
    out = negative ? -int(v) : int(v);
    p = q;
    return true;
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
    int v;
    if (PlainInt(p, e, v) && p == e) {
        out = v;
        return true;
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
    const char* r = p;
    while (r < end && (*r == ' ' || *r == '\t')) ++r;
    int v;
    if (PlainInt(r, end, v)) {
        while (r < end && IsBlank(*r)) ++r;
        if (r == end || *r == sep) {
            out = v;
            more = r < end;
            p = more ? r + 1 : r;
            return true;
        }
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

// The first line feed at or after p, or end.
inline const char* FindFeed(const char* p, const char* end)
{
    const void* feed = std::memchr(p, '\n', size_t(end - p));
    return feed ? static_cast<const char*>(feed) : end;
}

// One pass over the line that starts at p: returns where its line feed stands (or
// end); `stopAt` gets where its first `stop` byte stands before that (null where
// there is none) and `classes` the classes of its bytes before that stop, joined
// (of all its bytes without one). Sixteen bytes at a time where SSE2 is there, as
// most lines are a block or two; only the few bytes that have a class are looked
// up one by one.
inline const char* ScanLine(const char* p, const char* const end, const char stop, const char*& stopAt,
                            unsigned& classes)
{
    unsigned flags = 0;
    stopAt = nullptr;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i feed = _mm_set1_epi8('\n'), separator = _mm_set1_epi8(stop), space = _mm_set1_epi8(0x20);
    const __m128i colon = _mm_set1_epi8(':'), angle = _mm_set1_epi8('<'), percent = _mm_set1_epi8('%');
    const __m128i del = _mm_set1_epi8(0x7F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
        const unsigned stops = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))) | feeds;
        // Bytes 0x80 and above (their sign bits) have one class together; the rest
        // that have one are below 0x20 (as signed bytes, with those) or one of four.
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        const __m128i named = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, angle)),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, percent), _mm_cmpeq_epi8(v, del)));
        unsigned marked = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), named))) & ~high;
        const unsigned before = stops ? (stops & (0u - stops)) - 1 : 0xFFFFu;  // the bytes before the stop
        if (high & before) flags |= kByteHigh;
        for (marked &= before; marked != 0; marked &= marked - 1)
            flags |= kByteClasses.of[static_cast<unsigned char>(p[LowestBit(marked)])];
        if (stops) {
            classes = flags;
            const char* const at = p + LowestBit(stops);
            if (*at == '\n') return at;
            stopAt = at;
            const unsigned after = feeds & ~((stops & (0u - stops)) * 2 - 1);  // feeds past the stop
            return after ? p + LowestBit(after) : FindFeed(p + 16, end);
        }
        p += 16;
    }
#endif
    for (; p < end && *p != '\n'; ++p) {
        if (*p == stop) {
            stopAt = p;
            break;
        }
        flags |= kByteClasses.of[static_cast<unsigned char>(*p)];
    }
    classes = flags;
    return stopAt ? FindFeed(stopAt + 1, end) : p;
}

// The eight bytes at p (all must be readable) as a word, the first byte lowest.
inline uint64_t LoadWord(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// The bytes of a text of at most eight bytes as LoadWord would read them, the
// bytes past its end 0.
constexpr uint64_t WordOf(std::string_view text)
{
    uint64_t word = 0;
    for (size_t i = 0; i < text.size() && i < 8; ++i) word |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
    return word;
}

// The value of the n decimal digits at p (1 <= n <= 8; the caller has seen that
// they are digits), from one load of the eight bytes at p, which must all be
// readable. The digits are moved to the top of a word, the bytes below them being
// leading zeros; then neighbours are joined into pairs, and pairs into the whole by
// two multiplications: no branch and no loop, whatever the number's length.
inline uint32_t EightDigits(const char* p, unsigned n)
{
    uint64_t word = LoadWord(p);
    const unsigned drop = 8 * (8 - n);
    word = (word << drop) - (0x3030303030303030ull << drop);  // digit values; zeros below
    word = word * 10 + (word >> 8);  // bytes 0, 2, 4, 6: two digits each
    word = ((word & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
            ((word >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
           32;
    return uint32_t(word);
}

// The values of two runs of decimal digits, na at a and nb at b (1 to 4 each; the
// caller has seen that they are digits), from a load of the four bytes at each,
// which must be readable: EightDigits for both at once, each run at the top of its
// half of a word.
inline void FourDigitPair(const char* a, unsigned na, const char* b, unsigned nb, uint32_t& va, uint32_t& vb)
{
    uint32_t ha, hb;
    std::memcpy(&ha, a, 4);
    std::memcpy(&hb, b, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    ha = __builtin_bswap32(ha);
    hb = __builtin_bswap32(hb);
#endif
    // Digit values at the top of each half, the bytes past the runs dropped.
    ha = (ha - 0x30303030u) << (32 - 8 * na);
    hb = (hb - 0x30303030u) << (32 - 8 * nb);
    uint64_t word = ha | uint64_t(hb) << 32;
    word = word * 10 + (word >> 8);  // bytes 0, 2, 4, 6: two digits each
    word = (word & 0x00FF00FF00FF00FFull) * (1 + (100 << 16));  // 16-bit lanes 1 and 3: four each
    va = uint32_t(word >> 16) & 0xFFFF;
    vb = uint32_t(word >> 48);
}

#if defined(__SSE2__) || defined(_M_X64)
// The digits among the 16 bytes at p (all must be readable), as a mask: one
// compare of the block, no branch per byte.
inline uint32_t DigitMask(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A digit, less '0' and moved by 0x80, is below 10 - 0x80 as a signed byte.
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - '0')));
    return uint32_t(_mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(char(10 - 0x80)))));
}

// A plain integer at p as PlainInt reads it, but of at most eight digits: its
// digits found by DigitMask, their value by EightDigits, without a branch per
// digit. p moves past it; false, p unchanged, when no digit stands there or more
// than eight do.
inline bool ShortInt(const char*& p, int& out)
{
    const bool negative = *p == '-';
    const char* const digits = p + negative;
    const unsigned n = unsigned(LowestBit(~DigitMask(digits)));
    if (n == 0 || n > 8) return false;
    const int value = int(EightDigits(digits, n));
    out = negative ? -value : value;
    p = digits + n;
    return true;
}

// Two such integers with `separator` and an optional space between them: one
// digit mask finds both, and FourDigitPair reads them at once where neither has
// more than four digits. p moves past the second; false, p unchanged, when the
// text has any other form there, or when the pair runs to the end of the 16-byte
// block from the first's digits (the second's may go on past it).
inline bool ShortIntPair(const char*& p, char separator, int& a, int& b)
{
    const unsigned negativeA = *p == '-';
    const char* const da = p + negativeA;
    const uint32_t digits = DigitMask(da);
    const unsigned na = unsigned(LowestBit(~digits));
    if (na - 1 >= 8 || da[na] != separator) return false;  // none, or more than eight
    const char* q = da + na + 1;
    q += *q == ' ';
    const unsigned negativeB = *q == '-';
    const char* const db = q + negativeB;
    const unsigned offset = unsigned(db - da);  // at most 11
    const unsigned nb = unsigned(LowestBit(~(digits >> offset)));
    uint32_t va, vb;
    if (na <= 4 && nb - 1 < 4) {
        FourDigitPair(da, na, db, nb, va, vb);
    } else {
        // A run that reaches the end of the block may go on past it.
        if (nb - 1 >= 8 || offset + nb >= 16) return false;
        va = EightDigits(da, na);
        vb = EightDigits(db, nb);
    }
    a = int((va ^ (0u - negativeA)) + negativeA);  // negated where a minus stands
    b = int((vb ^ (0u - negativeB)) + negativeB);
    p = db + nb;
    return true;
}

// The bytes from where ShortInts starts that it may read, with the two after where
// it stops (where a reader looks for the line's end): a pair reads at most 20 (a
// minus, the 16-byte block from its first digit, and the 8 bytes EightDigits loads
// at the second's digits, which start at most 11 bytes after the first's) and stops
// within them; a separator and a space stand between two pairs; a single integer
// reads at most 17 (a minus and a block).
constexpr size_t ShortIntsBytes(int count)
{
    return 22 * size_t(count / 2) + (count % 2 ? 17 : 0);
}

// `count` such integers with `separator` and an optional space between each two,
// read by pairs. p moves past the last; false, p unchanged, when the text has any
// other form there.
inline bool ShortInts(const char*& p, char separator, int* out, int count)
{
    if (count == 2) return ShortIntPair(p, separator, out[0], out[1]);
    const char* q = p;
    for (int i = 0; i < count; i += 2) {
        if (i > 0) {
            if (*q != separator) return false;
            ++q;
            q += *q == ' ';
        }
        if (!(i + 1 < count ? ShortIntPair(q, separator, out[i], out[i + 1]) : ShortInt(q, out[i]))) return false;
    }
    p = q;
    return true;
}
#endif

// A line of a text as LineScanner reads it.
struct Line {
    std::string_view text;       // without its line feed and the blanks at either end
    const char* stop = nullptr;  // its first stop byte (see LineScanner::Next), or null
    unsigned classes = 0;        // of its bytes before `stop`, joined; of all without one
};

// The lines of a text, one at a time, without their line feed and the blanks at
// either end; a last line without a line feed counts. Numbers from 1.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : m_p(text.data()), m_end(m_p + text.size()) {}

    // The next line, with the first `stop` byte in it and the classes of the bytes
    // before that; with '\n' for `stop`, the classes of the whole line.
    bool Next(Line& line, char stop = '\n')
    {
        if (m_p == m_end) return false;
        const char* b = m_p;
        const char* e = ScanLine(m_p, m_end, stop, line.stop, line.classes);
        m_p = e < m_end ? e + 1 : m_end;
        ++m_number;
        while (b < e && IsBlank(*b)) ++b;
        while (e > b && IsBlank(e[-1])) --e;
        line.text = std::string_view(b, size_t(e - b));
        return true;
    }

    size_t Number() const { return m_number; }

    // For a reader that reads the next line straight from the text: where the line
    // starts and where the text ends; Passed(next) counts the line and goes on at
    // `next`, just past its line feed (or at the end).
    const char* Position() const { return m_p; }
    const char* End() const { return m_end; }
    void Passed(const char* next)
    {
        m_p = next;
        ++m_number;
    }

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
