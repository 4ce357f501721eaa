#include "plist/plistvalue.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plistvalue {

namespace {

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads one number at p by the full rules (see ScanNumber).
bool ScanNumberInFull(const char*& p, const char* end, Number& out);

// Reads one number at p: white space, the number, white space, and stops at the
// first byte after them, which it leaves to the caller (the end of the text, or a
// ',' or '}' of a brace string). One pass, no copy, no allocation. The usual number
// (an optional minus and one to nine digits, with no white space, point or exponent
// after them) is read here; any other by ScanNumberInFull.
inline bool ScanNumber(const char*& p, const char* end, Number& out)
{
    const char* q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
    const char* const digits = q;
    const char* const most = end - q > 9 ? q + 9 : end;
    int value = 0;
    while (q < most && IsDigit(*q)) value = value * 10 + (*q++ - '0');
    if (q == digits || (q < end && (*q == '.' || *q == 'e' || *q == 'E' || IsDigit(*q) || IsSpace(*q))))
        return ScanNumberInFull(p, end, out);
    out.truncated = negative ? -value : value;
    out.value = double(out.truncated);
    p = q;
    return true;
}

bool ScanNumberInFull(const char*& p, const char* end, Number& out)
{
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* const start = p;
    long long whole = 0;    // the integer part; it stops growing once past the int range
    uint64_t mantissa = 0;  // all digits as one integer, while there are at most 19
    size_t digits = 0;      // digits before and after the point
    for (; p < end && IsDigit(*p); ++p, ++digits) {
        if (whole <= INT_MAX) whole = whole * 10 + (*p - '0');
        if (digits < 19) mantissa = mantissa * 10 + uint64_t(*p - '0');
    }
    size_t fractionDigits = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++digits, ++fractionDigits) {
            if (digits < 19) mantissa = mantissa * 10 + uint64_t(*p - '0');
        }
    }
    if (digits == 0) return false;
    bool exponent = false, smallExponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) smallExponent = *p++ == '-';
        if (p == end || !IsDigit(*p)) return false;
        while (p < end && IsDigit(*p)) ++p;
        exponent = true;
    }
    const char* const numberEnd = p;
    while (p < end && IsSpace(*p)) ++p;

    const long long signedWhole = negative ? -whole : whole;
    if (!exponent && fractionDigits == 0 && whole <= INT_MAX) {
        // A plain integer in the int range (or just past it): exact without the
        // general conversion.
        out.value = double(signedWhole);
    } else if (!exponent && digits <= 15) {
        // Digits that a double holds exactly, divided by a power of ten it holds
        // exactly: one correctly rounded division, the same double the general
        // conversion gives.
        const double value = double(mantissa) / kPowersOfTen[fractionDigits];
        out.value = negative ? -value : value;
    } else {
        double value = 0;
        const auto r = std::from_chars(start, numberEnd, value);
        if (r.ec == std::errc::result_out_of_range)
            value = smallExponent ? 0.0 : std::numeric_limits<double>::infinity();
        else if (r.ec != std::errc() || r.ptr != numberEnd)
            return false;
        out.value = negative ? -value : value;
    }
    if (exponent)
        out.truncated = TruncateToInt(out.value);
    else
        out.truncated = signedWhole > INT_MAX ? INT_MAX : signedWhole < INT_MIN ? INT_MIN : int(signedWhole);
    return true;
}

// Reads white space and then `c` at p.
inline bool Expect(const char*& p, const char* end, char c)
{
    while (p < end && IsSpace(*p)) ++p;
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

// Reads "{" Number "," ... "}" with `count` numbers at p, white space before it.
bool ScanBraced(const char*& p, const char* end, Number* out, int count)
{
    if (!Expect(p, end, '{')) return false;
    for (int i = 0; i < count; ++i) {
        if (!ScanNumber(p, end, out[i])) return false;
        if (p == end || *p != (i + 1 < count ? ',' : '}')) return false;
        ++p;
    }
    return true;
}

// Only white space from p on.
inline bool AtEnd(const char* p, const char* end)
{
    while (p < end && IsSpace(*p)) ++p;
    return p == end;
}

}  // namespace

int TruncateToInt(double value)
{
    if (value != value) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return int(value);
}

int RoundToInt(double value)
{
    return TruncateToInt(std::round(value));
}

bool ParseNumber(std::string_view text, Number& out)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    Number n;
    if (!ScanNumber(p, end, n) || p != end) return false;
    out = n;
    return true;
}

bool ParsePair(std::string_view text, Number out[2])
{
    const char* p = text.data();
    const char* const end = p + text.size();
    return ScanBraced(p, end, out, 2) && AtEnd(p, end);
}

bool ParseRect(std::string_view text, Number out[4])
{
    const char* p = text.data();
    const char* const end = p + text.size();
    return Expect(p, end, '{') && ScanBraced(p, end, out, 2) && Expect(p, end, ',') &&
           ScanBraced(p, end, out + 2, 2) && Expect(p, end, '}') && AtEnd(p, end);
}

}  // namespace plistvalue
