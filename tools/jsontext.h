#pragma once
// JSON text pieces for the lister's machine-readable output. Portable.

#include <string>
#include <string_view>

// Appends `text` as a JSON string, quotes included. Valid UTF-8 passes as it is;
// the quote, the backslash and the control characters below U+0020 are escaped
// (\" \\ \b \f \n \r \t, others as \u00XX); every byte that is not part of strict
// UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF) becomes U+FFFD,
// so that the output is always valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the decimal digits of `value`.
void AppendJsonInt(std::string& out, long long value);
