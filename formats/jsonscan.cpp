#include "formats/jsonscan.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/core/utf8.h"
#include "formats/jsonrecords.h"

namespace {

using jsonrecords::JsonRecords;
using jsonrecords::kMaxDepth;

using Byte = unsigned char;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the scanner reads 8 bytes at a time with the first byte lowest"
#endif

// 8 bytes; the first is the lowest.
uint64_t Load8(const Byte* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The place of the first byte of 8 that is not zero (x != 0).
size_t FirstNonZero(uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return size_t(__builtin_ctzll(x)) >> 3;
#else
    size_t i = 0;
    for (; !(x & 0xFF); x >>= 8) ++i;
    return i;
#endif
}

// The bytes of 8 that end a plain run of a string (a quote, a backslash, a control
// character below 0x20, a byte of a multi-byte UTF-8 sequence), flagged by their
// high bit. A flag can only be wrong above a byte that is rightly flagged, so the
// first flag, and "none", are exact.
uint64_t StringStops(uint64_t v)
{
    return (v | (v - 0x20 * kOnes) | ((v ^ ('"' * kOnes)) - kOnes) | ((v ^ ('\\' * kOnes)) - kOnes)) & kHighs;
}

bool IsPlain(Byte c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

bool IsSpace(Byte c)
{
    return c <= ' ' && (c == ' ' || c == '\n' || c == '\r' || c == '\t');
}

bool IsDigit(Byte c)
{
    return c >= '0' && c <= '9';
}

int HexValue(Byte c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Scanner {
public:
    Scanner(const char* bytes, size_t size, JsonRecords& records)
        : m_p(reinterpret_cast<const Byte*>(bytes)), m_end(m_p + size), m_records(records)
    {}

    bool Run();

private:
    void SkipSpace()
    {
        while (m_p < m_end && IsSpace(*m_p)) {
            ++m_p;
            // Indentation: a run of spaces, 8 bytes at a time.
            while (m_end - m_p >= 8) {
                const uint64_t others = Load8(m_p) ^ (' ' * kOnes);
                if (others != 0) {
                    m_p += FirstNonZero(others);
                    break;
                }
                m_p += 8;
            }
        }
    }

    bool Word(const char* word, size_t length)
    {
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0) return false;
        m_p += length;
        return true;
    }

    bool Member();
    bool String(std::string_view& out);
    bool Escape();
    bool Utf8Sequence();
    bool Number(int& value);

    const Byte* m_p;
    const Byte* m_end;
    JsonRecords& m_records;
    std::string m_decoded;  // a string's text when it holds an escape
    bool m_inObject[kMaxDepth] = {};
    size_t m_depth = 0;
};

bool Scanner::Run()
{
    // A byte-order mark may stand first; a byte that starts one must be one.
    if (m_p < m_end && *m_p == 0xEF) {
        if (m_end - m_p < 3 || m_p[1] != 0xBB || m_p[2] != 0xBF) return false;
        m_p += 3;
    }
    SkipSpace();
    for (;;) {
        // A value; white space before it is skipped.
        if (m_p == m_end) return false;
        switch (*m_p) {
            case '{':
                ++m_p;
                if (m_depth == kMaxDepth || !m_records.StartObject()) return false;
                m_inObject[m_depth++] = true;
                SkipSpace();
                if (m_p < m_end && *m_p == '}') {
                    ++m_p;
                    --m_depth;
                    if (!m_records.End()) return false;
                    break;
                }
                if (!Member()) return false;
                continue;
            case '[':
                ++m_p;
                if (m_depth == kMaxDepth || !m_records.StartArray()) return false;
                m_inObject[m_depth++] = false;
                SkipSpace();
                if (m_p < m_end && *m_p == ']') {
                    ++m_p;
                    --m_depth;
                    if (!m_records.End()) return false;
                    break;
                }
                continue;
            case '"': {
                std::string_view text;
                if (!String(text) || !m_records.String(text)) return false;
                break;
            }
            case 't':
                if (!Word("true", 4) || !m_records.Boolean(true)) return false;
                break;
            case 'f':
                if (!Word("false", 5) || !m_records.Boolean(false)) return false;
                break;
            case 'n':
                if (!Word("null", 4) || !m_records.Null()) return false;
                break;
            default: {
                int value = 0;
                if (!Number(value) || !m_records.Number(value)) return false;
                break;
            }
        }
        // After a value: the next one's separator, or the ends of containers.
        for (;;) {
            SkipSpace();
            if (m_depth == 0) return m_p == m_end;
            if (m_p == m_end) return false;
            const Byte c = *m_p++;
            const bool inObject = m_inObject[m_depth - 1];
            if (c == ',') {
                SkipSpace();
                if (inObject && !Member()) return false;
                break;
            }
            if (c != (inObject ? '}' : ']')) return false;
            --m_depth;
            if (!m_records.End()) return false;
        }
    }
}

// A member's key and its colon; white space after them is skipped.
bool Scanner::Member()
{
    std::string_view key;
    if (m_p == m_end || *m_p != '"' || !String(key) || !m_records.MemberKey(key)) return false;
    SkipSpace();
    if (m_p == m_end || *m_p != ':') return false;
    ++m_p;
    SkipSpace();
    return true;
}

// A string from its opening quote. Its text is a view of the input, or of
// m_decoded when it holds an escape; either lasts until the next string.
bool Scanner::String(std::string_view& out)
{
    const Byte* const begin = ++m_p;
    const Byte* run = begin;  // the start of the bytes not yet copied to m_decoded
    bool decoded = false;
    for (;;) {
        for (;;) {
            if (m_end - m_p < 8) {
                while (m_p < m_end && IsPlain(*m_p)) ++m_p;
                break;
            }
            const uint64_t stops = StringStops(Load8(m_p));
            if (stops != 0) {
                m_p += FirstNonZero(stops);
                break;
            }
            m_p += 8;
        }
        if (m_p == m_end) return false;
        const Byte c = *m_p;
        if (c == '"') {
            if (decoded) {
                m_decoded.append(reinterpret_cast<const char*>(run), size_t(m_p - run));
                out = m_decoded;
            } else {
                out = std::string_view(reinterpret_cast<const char*>(begin), size_t(m_p - begin));
            }
            ++m_p;
            return true;
        }
        if (c == '\\') {
            if (!decoded) {
                m_decoded.clear();
                decoded = true;
            }
            m_decoded.append(reinterpret_cast<const char*>(run), size_t(m_p - run));
            if (!Escape()) return false;
            run = m_p;
        } else if (c < 0x20 || !Utf8Sequence()) {
            return false;
        }
    }
}

// One escape from its backslash, appended to m_decoded.
bool Scanner::Escape()
{
    if (m_end - m_p < 2) return false;
    const Byte c = m_p[1];
    m_p += 2;
    switch (c) {
        case '"':
        case '\\':
        case '/':
            m_decoded += char(c);
            return true;
        case 'b':
            m_decoded += '\b';
            return true;
        case 'f':
            m_decoded += '\f';
            return true;
        case 'n':
            m_decoded += '\n';
            return true;
        case 'r':
            m_decoded += '\r';
            return true;
        case 't':
            m_decoded += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
    }
    // \uXXXX; a high surrogate must be followed by \u and a low one.
    auto hex4 = [this](uint32_t& unit) {
        if (m_end - m_p < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(m_p[i]);
            if (digit < 0) return false;
            unit = unit << 4 | uint32_t(digit);
        }
        m_p += 4;
        return true;
    };
    uint32_t cp;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        uint32_t low;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
        m_p += 2;
        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(m_decoded, cp);
    return true;
}

// One multi-byte UTF-8 sequence from its first byte: well-formed and shortest
// (RFC 3629), no surrogate, nothing beyond U+10FFFF.
bool Scanner::Utf8Sequence()
{
    const size_t length = Utf8SequenceLength(m_p, m_end);
    if (length == 0) return false;
    m_p += length;
    return true;
}

// A number, as the library reads it: an integer (of 64 bits, or else a double) or
// a double, correctly rounded; then cut to its integer part toward zero and
// clamped to int. The result is found from the decimal digits alone: the integer
// part I, clamped, unless a double's rounding carries the value up to the next
// integer. Below 2^31 a double's spacing is at most 2^-22, so that can only happen
// when the fraction is above 1 - 2^-23; the scanner declines every fraction that
// starts with six nines (at least 0.999999) and so never meets it.
bool Scanner::Number(int& value)
{
    const Byte* p = m_p;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == m_end || !IsDigit(*p)) return false;
    const Byte* const intBegin = p;
    if (*p == '0')
        ++p;
    else
        while (p < m_end && IsDigit(*p)) ++p;
    const Byte* const intEnd = p;
    const Byte* fracBegin = p;
    const Byte* fracEnd = p;
    if (p < m_end && *p == '.') {
        fracBegin = ++p;
        if (p == m_end || !IsDigit(*p)) return false;
        while (p < m_end && IsDigit(*p)) ++p;
        fracEnd = p;
    }
    int64_t exponent = 0;
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < m_end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p == m_end || !IsDigit(*p)) return false;
        // Saturated: beyond a billion, the value is 0 or clamped all the same.
        for (; p < m_end && IsDigit(*p); ++p)
            if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
        if (negativeExponent) exponent = -exponent;
    }
    m_p = p;

    const int64_t intDigits = intEnd - intBegin;
    if (fracBegin == fracEnd && exponent == 0 && intDigits <= 9) {
        int v = 0;
        for (const Byte* q = intBegin; q < intEnd; ++q) v = v * 10 + (*q - '0');
        value = negative ? -v : v;
        return true;
    }

    // The digits as one string d[0..count), the decimal point after d[point - 1].
    const int64_t count = intDigits + (fracEnd - fracBegin);
    auto digit = [&](int64_t i) -> int {
        if (i < 0 || i >= count) return 0;
        return i < intDigits ? intBegin[i] - '0' : fracBegin[i - intDigits] - '0';
    };
    const int64_t point = intDigits + exponent;
    int64_t first = 0;
    while (first < count && digit(first) == 0) ++first;
    if (first == count) {
        value = 0;
        return true;
    }
    if (point - first > 10) {  // 10^10 or more
        value = negative ? INT_MIN : INT_MAX;
        return true;
    }
    int64_t integer = 0;
    for (int64_t i = first; i < point; ++i) integer = integer * 10 + digit(i);
    bool nines = true;
    for (int64_t i = point; i < point + 6 && nines; ++i) nines = digit(i) == 9;
    if (nines) return false;
    value = jsonrecords::Clamp(negative ? -integer : integer);
    return true;
}

}  // namespace

bool ScanJson(const char* bytes, size_t size, JsonRecords& records)
{
    return Scanner(bytes, size, records).Run();
}
