/*
 * Converts between CString text and UTF-8 bytes. Both decoding entry points run the one Decode
 * template, which gathers its text aside and passes each code point to AppendWide; FromUtf8 falls
 * back to one character per byte when decoding refuses. EncodeUtf8 copies the ASCII start
 * directly, then joins surrogate pairs and passes each code point to AppendCodePoint. No state is
 * kept between calls.
 */
#include "framework/core/utf8.h"

namespace {

// The lead byte holds the top bits and each later byte six more: 0x20AC becomes E2 82 AC. Nothing
// is checked here, so EncodeUtf8 replaces surrogates and values past 0x10FFFF beforehand.
void AppendCodePoint(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendWide(CString& out, unsigned long cp)
{
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        // The 20 bits left after the subtraction split in halves: 0x1F600 leaves 0xF600, giving
        // D83D and DE00.
        cp -= 0x10000;
        out += wchar_t(0xD800 + (cp >> 10));
        out += wchar_t(0xDC00 + (cp & 0x3FF));
    } else {
        out += wchar_t(cp);
    }
}

bool IsSurrogate(unsigned long cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Strict UTF-8 decoding of `count` units of `s`, each a byte value (a unit above
// 255 makes the text invalid).
template <typename Unit>
bool Decode(const Unit* s, size_t count, CString& out)
{
    CString result;
    size_t i = 0;
    while (i < count) {
        const unsigned long b0 = static_cast<unsigned long>(s[i]);
        if (b0 > 0xFF) return false;
        size_t extra;
        unsigned long cp, min;
        if (b0 < 0x80) {
            extra = 0;
            cp = b0;
            min = 0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
            min = 0x10000;
        } else
            return false;
        // Must precede the loop, which reads s[i + extra]; i < count keeps the subtraction from
        // wrapping.
        if (count - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned long b = static_cast<unsigned long>(s[i + k]);
            // The mask sees only the low byte, so a wide unit such as 0x180 would pass without the
            // second test.
            if ((b & 0xC0) != 0x80 || b > 0xFF) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // A value below min was written too long: C0 80 yields 0, under the 0x80 that two bytes
        // require.
        if (cp < min || IsSurrogate(cp) || cp > 0x10FFFF) return false;
        AppendWide(result, cp);
        i += extra + 1;
    }
    // Assigned after the last read of s, so DecodeUtf8Bytes may be given one string as both source
    // and result.
    out = result;
    return true;
}

}  // namespace

std::string EncodeUtf8(const CString& text)
{
    // Names and paths are mostly ASCII: that part is copied a character a byte,
    // read through GetAt, which answers text held as bytes without widening it.
    const int length = text.GetLength();
    std::string out(size_t(length), '\0');
    int ascii = 0;
    for (; ascii < length; ++ascii) {
        const wchar_t ch = text.GetAt(ascii);
        if (static_cast<unsigned long>(ch) >= 0x80) break;
        out[size_t(ascii)] = char(ch);
    }
    if (ascii == length) return out;
    // Drops the unused zero bytes, so the loop below appends right after the ASCII start.
    out.resize(size_t(ascii));

    const std::wstring_view s = text.view();
    // Three bytes for each remaining unit: 10 characters with 4 ASCII ones first reserve 10 + 12 =
    // 22.
    out.reserve(s.size() + (s.size() - size_t(ascii)) * 2);
    for (size_t i = size_t(ascii); i < s.size(); ++i) {
        unsigned long cp = static_cast<unsigned long>(s[i]);
        if (sizeof(wchar_t) == 2) cp &= 0xFFFF;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size()) {
            const unsigned long low = static_cast<unsigned long>(s[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Reverses the split in AppendWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (IsSurrogate(cp) || cp > 0x10FFFF) cp = 0xFFFD;
        AppendCodePoint(out, cp);
    }
    return out;
}

bool DecodeUtf8Bytes(const CString& bytes, CString& out)
{
    const std::wstring_view s = bytes.view();
    return Decode(s.data(), s.size(), out);
}

bool DecodeUtf8(const unsigned char* bytes, size_t count, CString& out)
{
    return Decode(bytes, count, out);
}

CString FromUtf8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    CString text;
    // A lone byte E9 is a truncated sequence, so it becomes the character 0xE9.
    if (!DecodeUtf8(data, bytes.size(), text)) text.AssignBytes(data, int(bytes.size()));
    return text;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
