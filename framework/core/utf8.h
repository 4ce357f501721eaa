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

// Appends the UTF-8 bytes of code point c (which must be a scalar value).
void AppendUtf8(std::string& out, char32_t c);

// The text of UTF-8 bytes; bytes that are not strict UTF-8 are taken one
// character per byte.
CString FromUtf8(std::string_view bytes);
