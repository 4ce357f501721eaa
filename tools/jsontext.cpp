#include "tools/jsontext.h"

#include <charconv>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the strict UTF-8 sequence at p (at most `left` bytes available) whose
// first byte is 0x80 or more; 0 when there is none.
size_t SequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char b0 = p[0];
    size_t extra;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        if (b0 == 0xF0) lo = 0x90;  // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < extra + 1) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t k = 2; k <= extra; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return extra + 1;
}

bool Plain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    out += '"';
    size_t i = 0;
    while (i < n) {
        // Runs of plain ASCII go in one piece.
        size_t run = i;
        while (run < n && Plain(p[run])) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == n) break;
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const size_t length = SequenceLength(p + i, n - i);
            if (length == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(text.data() + i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                static const char kHex[] = "0123456789abcdef";
                const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(escape, sizeof escape);
            }
        }
        ++i;
    }
    out += '"';
}

void AppendJsonInt(std::string& out, long long value)
{
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}
