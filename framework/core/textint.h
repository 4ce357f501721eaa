#pragma once
// Text to a 32-bit signed integer, never failing:
//  1. skip leading white space (tab, line feed, vertical tab, form feed, carriage
//     return, space, no-break space);
//  2. one optional '+' or '-';
//  3. decimal digits up to the first other character.
// No digit gives 0; values beyond the int32 range clamp to 2147483647 / -2147483648.
// A null pointer gives 0.

#include <climits>
#include <cstddef>

#include "framework/core/cstring.h"

int TextToInt(const wchar_t* text);
// The same for the first `length` characters of text (which need no terminator).
int TextToInt(const wchar_t* text, size_t length);
// The same for text held one byte per character (codes 0..255). Inline: a
// descriptor's reader converts four numbers a sprite.
inline int TextToInt(const unsigned char* text, size_t length);

namespace textint {

template <typename Char>
inline int ToInt(const Char* text, size_t length)
{
    if (!text) return 0;
    const Char* end = text + length;
    while (text < end && CString::IsTrimSpace(wchar_t(*text))) ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) {
        negative = *text == '-';
        ++text;
    }
    // Accumulate the magnitude, stopping growth once it is past the int range.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text) {
        if (value <= limit) value = value * 10 + (*text - '0');
    }
    if (value > limit) value = limit;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace textint

inline int TextToInt(const unsigned char* text, size_t length)
{
    return textint::ToInt(text, length);
}
