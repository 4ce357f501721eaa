#pragma once
// A tiny writer of XML property-list descriptors, for tests and the fuzz target:
// frames as (name, [(key, value element)]) in a chosen layout, or sprites as a
// format-3 descriptor that reads back as the same sprites. UTF-8, or UTF-16 with a
// byte-order mark.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/sprite.h"

namespace plistwriter {

// Text as XML character data: & < > escaped; CR as a reference, since a raw CR would
// be read back as LF.
inline std::string Escape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

using Entry = std::pair<std::string, std::string>;  // key, value element ("<string>{1,2}</string>")

struct Frame {
    std::string name;  // written escaped
    std::vector<Entry> entries;
};

struct Layout {
    std::string eol = "\n";
    std::string indent = "\t";
    bool metadataFirst = false;  // the metadata dict before the frames dict
    bool reverseKeys = false;    // each frame's keys in reverse order
};

inline std::string Write(const std::vector<Frame>& frames, int format, const Layout& l = Layout())
{
    const std::string& e = l.eol;
    const std::string i1 = l.indent, i2 = i1 + i1, i3 = i2 + i1, i4 = i3 + i1;
    const std::string metadata = i2 + "<key>metadata</key>" + e + i2 + "<dict>" + e + i3 +
                                 "<key>format</key>" + e + i3 + "<integer>" + std::to_string(format) +
                                 "</integer>" + e + i2 + "</dict>" + e;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + e +
                       "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">" +
                       e + "<plist version=\"1.0\">" + e + i1 + "<dict>" + e;
    if (l.metadataFirst) text += metadata;
    text += i2 + "<key>frames</key>" + e + i2 + "<dict>" + e;
    for (const Frame& f : frames) {
        text += i3 + "<key>" + Escape(f.name) + "</key>" + e + i3 + "<dict>" + e;
        std::vector<Entry> entries = f.entries;
        if (l.reverseKeys) entries.assign(f.entries.rbegin(), f.entries.rend());
        for (const Entry& en : entries) text += i4 + "<key>" + en.first + "</key>" + e + i4 + en.second + e;
        text += i3 + "</dict>" + e;
    }
    text += i2 + "</dict>" + e;
    if (!l.metadataFirst) text += metadata;
    return text + i1 + "</dict>" + e + "</plist>" + e;
}

inline std::string Str(const std::string& text)
{
    return "<string>" + text + "</string>";
}

inline std::string Pair(double a, double b)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "{%.1f,%.1f}", a, b);
    return buffer;
}

// The format-3 entries that read back as `s`. The offset is a multiple of 0.5 and
// exact in a double, so the trim position comes back unrounded.
inline std::vector<Entry> Format3Entries(const Sprite& s)
{
    const std::string size = "{" + std::to_string(s.w) + "," + std::to_string(s.h) + "}";
    std::vector<Entry> entries;
    std::string aliases = "<array>";
    for (const std::string& a : s.aliases) aliases += Str(Escape(a));
    entries.push_back({"aliases", aliases + "</array>"});
    entries.push_back({"spriteSize", Str(size)});
    entries.push_back(
        {"textureRect", Str("{{" + std::to_string(s.x) + "," + std::to_string(s.y) + "}," + size + "}")});
    entries.push_back({"textureRotated", s.rotated ? "<true/>" : "<false/>"});
    if (s.trim) {
        const SpriteTrim& t = *s.trim;
        const double offsetX = double(t.left) - (double(t.sourceW) - double(s.w)) / 2.0;
        const double offsetY = (double(t.sourceH) - double(s.h)) / 2.0 - double(t.top);
        entries.push_back({"spriteOffset", Str(Pair(offsetX, offsetY))});
        entries.push_back({"spriteSourceSize",
                           Str("{" + std::to_string(t.sourceW) + "," + std::to_string(t.sourceH) + "}")});
    }
    return entries;
}

inline std::string WriteFormat3(const std::vector<Sprite>& sprites, const Layout& l = Layout())
{
    std::vector<Frame> frames;
    for (const Sprite& s : sprites) frames.push_back({s.name, Format3Entries(s)});
    return Write(frames, 3, l);
}

// UTF-8 (valid) to UTF-16 with a byte-order mark.
inline std::string ToUtf16(const std::string& utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](unsigned u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        unsigned code;
        int n;
        if (c < 0x80) {
            code = c;
            n = 1;
        } else if (c < 0xE0) {
            code = c & 0x1F;
            n = 2;
        } else if (c < 0xF0) {
            code = c & 0x0F;
            n = 3;
        } else {
            code = c & 0x07;
            n = 4;
        }
        for (int k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += size_t(n);
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return out;
}

}  // namespace plistwriter
