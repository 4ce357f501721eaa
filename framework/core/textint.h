#pragma once
// Text to a 32-bit signed integer, never failing:
//  1. skip leading white space (tab, line feed, vertical tab, form feed, carriage
//     return, space, no-break space);
//  2. one optional '+' or '-';
//  3. decimal digits up to the first other character.
// No digit gives 0; values beyond the int32 range clamp to 2147483647 / -2147483648.
// A null pointer gives 0.

#include <cstddef>

int TextToInt(const wchar_t* text);
// The same for the first `length` characters of text (which need no terminator).
int TextToInt(const wchar_t* text, size_t length);
// The same for text held one byte per character (codes 0..255).
int TextToInt(const unsigned char* text, size_t length);
