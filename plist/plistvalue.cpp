#include "plist/plistvalue.h"

#include <charconv>
#include <climits>
#include <cmath>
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

// Reads "{" Number "," ... "}" with `count` numbers at text[at]; advances `at`.
bool ParseBraced(std::string_view text, size_t& at, Number* out, int count)
{
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at == text.size() || text[at] != '{') return false;
    ++at;
    for (int i = 0; i < count; ++i) {
        const char delimiter = i + 1 < count ? ',' : '}';
        const size_t end = text.find(delimiter, at);
        if (end == std::string_view::npos || !ParseNumber(text.substr(at, end - at), out[i])) return false;
        at = end + 1;
    }
    return true;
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
    size_t i = 0, n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    while (n > i && IsSpace(text[n - 1])) --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    long long whole = 0;  // the integer part; it stops growing once past the int range
    for (; i < n && IsDigit(text[i]); ++i) {
        if (whole <= INT_MAX) whole = whole * 10 + (text[i] - '0');
    }
    const size_t wholeDigits = i - start;
    size_t fractionDigits = 0;
    const bool point = i < n && text[i] == '.';
    if (point) {
        for (++i; i < n && IsDigit(text[i]); ++i) ++fractionDigits;
    }
    if (wholeDigits + fractionDigits == 0) return false;
    bool exponent = false, smallExponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) smallExponent = text[i++] == '-';
        if (i == n || !IsDigit(text[i])) return false;
        while (i < n && IsDigit(text[i])) ++i;
        exponent = true;
    }
    if (i != n) return false;
    const long long signedWhole = negative ? -whole : whole;
    if (!exponent && fractionDigits == 0 && whole <= INT_MAX) {
        // A plain integer in the int range (or just past it): exact without the
        // general conversion.
        out.value = double(signedWhole);
    } else {
        double value = 0;
        const auto r = std::from_chars(text.data() + start, text.data() + n, value);
        if (r.ec == std::errc::result_out_of_range)
            value = smallExponent ? 0.0 : std::numeric_limits<double>::infinity();
        else if (r.ec != std::errc() || r.ptr != text.data() + n)
            return false;
        out.value = negative ? -value : value;
    }
    if (exponent)
        out.truncated = TruncateToInt(out.value);
    else
        out.truncated = signedWhole > INT_MAX ? INT_MAX : signedWhole < INT_MIN ? INT_MIN : int(signedWhole);
    return true;
}

bool ParsePair(std::string_view text, Number out[2])
{
    size_t at = 0;
    if (!ParseBraced(text, at, out, 2)) return false;
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at == text.size();
}

bool ParseRect(std::string_view text, Number out[4])
{
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at == text.size() || text[at] != '{') return false;
    ++at;
    if (!ParseBraced(text, at, out, 2)) return false;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at == text.size() || text[at] != ',') return false;
    ++at;
    if (!ParseBraced(text, at, out + 2, 2)) return false;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at == text.size() || text[at] != '}') return false;
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at == text.size();
}

}  // namespace plistvalue
