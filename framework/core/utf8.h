#pragma once
// UTF-8 to and from CString.
//
// wchar_t is 32 bits on most systems and 16 bits on Windows; there, characters
// above U+FFFF are held as surrogate pairs.

#include <string>
#include <string_view>

#include "framework/core/cstring.h"

// The UTF-8 bytes of text. A surrogate pair becomes its one code point; a lone
// surrogate, or a value that is no code point, becomes U+FFFD.
std::string EncodeUtf8(const CString& text);

// Decodes bytes held one per character (every character 0..255) as strict UTF-8:
// no overlong forms, no surrogates, nothing past U+10FFFF, no truncated sequence.
// Returns false, leaving out unchanged, when bytes is not such text.
bool DecodeUtf8Bytes(const CString& bytes, CString& out);
// The same for `count` bytes.
bool DecodeUtf8(const unsigned char* bytes, size_t count, CString& out);

// The length of the strict UTF-8 sequence that starts at p (p < end; shortest form,
// no surrogate, nothing past U+10FFFF): 1 for an ASCII byte, 2 to 4 for a longer
// one, 0 when the bytes are no such sequence or end inside it. Inline: readers call
// it for every byte of 0x80 or more.
inline size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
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
        return 0;
    }
    if (size_t(end - p) < length || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

// Appends the UTF-8 bytes of code point c (which must be a scalar value).
void AppendUtf8(std::string& out, char32_t c);

// The text of UTF-8 bytes; bytes that are not strict UTF-8 are taken one
// character per byte.
CString FromUtf8(std::string_view bytes);
