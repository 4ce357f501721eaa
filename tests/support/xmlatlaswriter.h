#pragma once
// A tiny writer of the XML atlases, for tests and the fuzz target: sprites as a
// Starling atlas (<SubTexture>, width and height as the piece lies) or as the
// generic form (<sprite n=...>, upright w and h), each reading back as the same
// sprites in what that format holds (see XmlAtlasCanHold and XmlAtlasHeld).

#include <string>
#include <string_view>
#include <vector>

#include "record/sprite.h"

namespace xmlatlaswriter {

// Text as an XML attribute value in double quotes: & < > " escaped, and tab, line
// feed and carriage return as references (raw, they would be read back as spaces).
inline std::string Attribute(std::string_view text)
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
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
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

// Whether XML can hold the name at all: valid UTF-8 of characters XML allows.
inline bool NameFits(std::string_view name)
{
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || c > 0xF4 || i + n > name.size()) return false;
        unsigned long code = c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(name[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = code << 6 | (d & 0x3F);
        }
        if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF))) return false;
        if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return false;
        i += n;
    }
    return name.size() <= 4096;
}

// What an XML atlas holds of a sprite: name, rectangle, clockwise rotation, and a
// trim with its source size. Numbers are kept within +-2^30 so that negating one
// (Starling's frameX) never overflows.
inline Sprite Held(const Sprite& s)
{
    auto keep = [](int v) { return v > (1 << 30) ? (1 << 30) : v < -(1 << 30) ? -(1 << 30) : v; };
    Sprite out;
    out.name = s.name;
    out.x = keep(s.x);
    out.y = keep(s.y);
    out.w = keep(s.w);
    out.h = keep(s.h);
    out.rotated = s.rotated;
    if (s.trim) out.trim = SpriteTrim{keep(s.trim->sourceW), keep(s.trim->sourceH), keep(s.trim->left), keep(s.trim->top)};
    return out;
}

inline std::string Header(const std::string& image)
{
    return "<!-- written for a test -->\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<TextureAtlas imagePath=\"" +
           Attribute(image) + "\" width=\"64\" height=\"32\">\n";
}

// The sprites (as Held gives them) as a Starling atlas.
inline std::string WriteStarling(const std::vector<Sprite>& sprites, const std::string& image = "sheet.png")
{
    std::string out = Header(image);
    for (const Sprite& s : sprites) {
        const int lw = s.rotated ? s.h : s.w, lh = s.rotated ? s.w : s.h;
        out += "  <SubTexture name=\"" + Attribute(s.name) + "\" x=\"" + std::to_string(s.x) + "\" y=\"" +
               std::to_string(s.y) + "\" width=\"" + std::to_string(lw) + "\" height=\"" + std::to_string(lh) +
               "\"";
        if (s.rotated) out += " rotated=\"true\"";
        if (s.trim)
            out += " frameX=\"" + std::to_string(-(long long)s.trim->left) + "\" frameY=\"" +
                   std::to_string(-(long long)s.trim->top) + "\" frameWidth=\"" + std::to_string(s.trim->sourceW) +
                   "\" frameHeight=\"" + std::to_string(s.trim->sourceH) + "\"";
        out += "/>\n";
    }
    return out + "</TextureAtlas>\n";
}

// The sprites (as Held gives them) as the generic XML atlas, in single quotes.
inline std::string WriteGeneric(const std::vector<Sprite>& sprites, const std::string& image = "sheet.png")
{
    std::string out = Header(image);
    for (const Sprite& s : sprites) {
        std::string name = Attribute(s.name);
        out += "  <sprite n=\"" + name + "\" x='" + std::to_string(s.x) + "' y='" + std::to_string(s.y) + "' w='" +
               std::to_string(s.w) + "' h='" + std::to_string(s.h) + "' pX='0.5' pY='0.5'";
        if (s.trim)
            out += " oX='" + std::to_string(s.trim->left) + "' oY='" + std::to_string(s.trim->top) + "' oW='" +
                   std::to_string(s.trim->sourceW) + "' oH='" + std::to_string(s.trim->sourceH) + "'";
        if (s.rotated) out += " r='y'";
        out += "/>\n";
    }
    return out + "</TextureAtlas>\n";
}

}  // namespace xmlatlaswriter
