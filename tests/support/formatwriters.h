/*
 * Builds descriptor text by plain string concatenation and, separately, works out which records
 * that text is able to carry. Write picks the writer for a format, and Representable gives the
 * records to compare with what a reader makes of the text. The two must change together: a field
 * that a writer starts or stops stating needs the matching rule in Representable. Writers do not
 * call Representable themselves; they leave out what their format lacks, and return nullopt where
 * the text would be ambiguous or a computed number would leave the int range.
 */
#pragma once
// Writers of the further descriptor formats, for round trips: records written in a
// format and read back must come out as they went in, in what that format can hold
// (Representable says what that is). Each writer gives no text when the records
// cannot be written in its format at all (a name the format cannot spell, sprites
// not in page order, a turn it has no word for).
//
// Used by the tests and the fuzz targets; header-only, portable.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/sprite.h"

namespace formatwriters {

enum class Format { GdxOlder, GdxNewer, Unity, Css, Godot, Egret, AsepriteHash, AsepriteArray };

inline const char* FormatName(Format f)
{
    switch (f) {
        case Format::GdxOlder:
            return "libGDX (older syntax)";
        case Format::GdxNewer:
            return "libGDX (newer syntax)";
        case Format::Unity:
            return "Unity";
        case Format::Css:
            return "CSS";
        case Format::Godot:
            return "Godot";
        case Format::Egret:
            return "Egret2D";
        case Format::AsepriteHash:
            return "Aseprite (hash)";
        case Format::AsepriteArray:
            return "Aseprite (array)";
    }
    return "?";
}

inline std::string Int(int v)
{
    return std::to_string(v);
}

// ---- what each format holds ----------------------------------------------------

// A descriptor as it reads back from `format`: what the format cannot state is
// dropped or takes the value its reader gives in its place.
inline Descriptor Representable(Descriptor d, Format format)
{
    // Formats whose text names at most one image. Further pages are dropped, but their sprites are
    // kept and moved to page 0 below.
    const bool single = format == Format::Unity || format == Format::Egret || format == Format::AsepriteHash ||
                        format == Format::AsepriteArray;
    const bool aseprite = format == Format::AsepriteHash || format == Format::AsepriteArray;
    const bool gdx = format == Format::GdxOlder || format == Format::GdxNewer;
    if (single && d.pages.size() > 1) d.pages.resize(1);
    if (aseprite) d.pages.clear();  // the page is the JSON reader's meta, not a page
    // The CSS text names a page by its url alone and the Egret text by its file name alone, so no
    // page size can come back.
    if (format == Format::Css)
        for (DescriptorPage& p : d.pages) p.w = p.h = 0;
    if (format == Format::Egret)
        for (DescriptorPage& p : d.pages) p.w = p.h = 0;
    if (!aseprite) d.frameTags.clear();
    for (Sprite& s : d.sprites) {
        // None of the writers states aliases, so they are dropped for each format.
        s.aliases.clear();
        if (single) s.page = 0;
        if (!aseprite) s.durationMs = -1;
        // Only the atlas formats have an index line; elsewhere a numbered sprite comes back under
        // its full name with no sequence.
        if (!gdx) {
            s.index = -1;
            s.sequence.clear();
        }
        if (format == Format::Unity || format == Format::Godot || format == Format::Egret || aseprite) {
            s.rotated = false;
        }
        if (format != Format::GdxOlder && format != Format::GdxNewer && format != Format::Css)
            s.counterClockwise = false;
        // The direction says nothing about an upright sprite, so it is set to one value to keep
        // comparisons from failing over it.
        if (!s.rotated) s.counterClockwise = false;
        if (format == Format::Unity) s.trim.reset();
        // The older syntax writes orig and offset for each sprite, so an untrimmed 10x20 sprite
        // comes back with a trim of source 10x20 and offsets 0, 0. This must come before the block
        // below, which also marks that source size as stated.
        if (format == Format::GdxOlder && !s.trim) s.trim = SpriteTrim{s.w, s.h, 0, 0};
        if (s.trim) {
            if (format == Format::Css) {
                // CSS carries only the left and top margins, so the source size is taken as margin
                // plus sprite size: left 3 and width 10 give 13. The sum is made in 64 bits and
                // held at the int limits instead of overflowing.
                auto sum = [](int a, int b) {
                    const long long v = (long long)a + b;
                    return v > 2147483647LL ? 2147483647 : v < -2147483648LL ? int(-2147483647 - 1) : int(v);
                };
                s.trim->sourceW = sum(s.trim->left, s.w);
                s.trim->sourceH = sum(s.trim->top, s.h);
                s.trim->sourceStated = false;
            } else {
                s.trim->sourceStated = true;
            }
        }
    }
    // These flags follow the text, not the sprites: the Aseprite writer puts "rotated": false on
    // each frame, so rotation counts as stated there although no sprite is turned.
    d.statesRotation = !(format == Format::Unity || format == Format::Godot || format == Format::Egret);
    d.statesSourceSize = !(format == Format::Unity || format == Format::Css);
    return d;
}

// ---- helpers --------------------------------------------------------------------

inline bool HasControl(std::string_view s)
{
    // The cast matters where char is signed: bytes of UTF-8 sequences would otherwise be negative
    // and count as control characters.
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Whether the sprites come page by page, each page a known one.
inline bool InPageOrder(const Descriptor& d)
{
    // Writers that list sprites under their page would bring records in another order back
    // rearranged. With three pages, 0, 0, 2 passes, as a page may be without sprites, but 0, 1, 0
    // does not. With no sprites the result is true even without pages.
    int last = 0;
    for (const Sprite& s : d.sprites) {
        if (s.page < last || s.page < 0 || size_t(s.page) >= d.pages.size()) return false;
        last = s.page;
    }
    return true;
}

inline std::string JsonString(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// ---- libGDX / Spine ----------------------------------------------------------------

inline std::optional<std::string> WriteGdxAtlas(const Descriptor& d, bool newer)
{
    if (d.pages.empty() || !InPageOrder(d)) return std::nullopt;
    // Names stand bare on a line of their own, with no way to escape them. A colon would make the
    // line look like a property, an empty name would look like the blank line between pages, and
    // blanks at the ends could be lost in trimming.
    auto nameFits = [](std::string_view n) {
        return !n.empty() && n.find(':') == n.npos && n.find('<') == n.npos && !HasControl(n) && n.front() != ' ' &&
               n.back() != ' ' && n.front() != '\t' && n.back() != '\t';
    };
    std::string out = newer ? "" : "\n";
    for (size_t p = 0; p < d.pages.size(); ++p) {
        const DescriptorPage& page = d.pages[p];
        if (!nameFits(page.image)) return std::nullopt;
        if (p > 0) out += "\n";
        out += page.image + "\n";
        if (newer) {
            out += "\tsize: " + Int(page.w) + ", " + Int(page.h) + "\n\tfilter: Linear, Linear\n\tpma: true\n";
        } else {
            out += "size: " + Int(page.w) + "," + Int(page.h) +
                   "\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n";
        }
        for (const Sprite& s : d.sprites) {
            // Each page goes through all the sprites and takes its own, so they keep their
            // relative order and a page without sprites still gets its header.
            if (size_t(s.page) != p) continue;
            const std::string_view name = s.index >= 0 ? std::string_view(s.sequence) : std::string_view(s.name);
            // An indexed sprite is written as its sequence name plus a separate index, so its full
            // name must be derivable from the two: sequence "run" with index 3 requires the name
            // "run_3".
            if (!nameFits(name) || (s.index >= 0 && s.name != s.sequence + "_" + Int(s.index))) return std::nullopt;
            // Without an index the text has no place for a sequence, so such a record is refused,
            // not silently changed.
            if (s.index < 0 && !s.sequence.empty()) return std::nullopt;
            // The value is the turn in degrees, counter-clockwise; the older syntax spells 90 as
            // "true". A clockwise turn is therefore 270 in both.
            const char* turn = !s.rotated ? "false" : s.counterClockwise ? (newer ? "90" : "true") : "270";
            const SpriteTrim t = s.trim ? *s.trim : SpriteTrim{s.w, s.h, 0, 0};
            // The atlas counts the vertical offset from the bottom edge of the source image. With
            // source height 50, top 5 and sprite height 30 it is 50 - 5 - 30 = 15.
            const long long bottom = (long long)t.sourceH - t.top - s.h;
            if (bottom < -2147483647LL || bottom > 2147483647LL) return std::nullopt;
            out.append(name.data(), name.size()) += "\n";
            if (newer) {
                // The newer syntax leaves out index, offsets and rotate where they do not apply,
                // so an untrimmed sprite comes back without a trim, unlike in the older one.
                if (s.index >= 0) out += "\tindex: " + Int(s.index) + "\n";
                out += "\tbounds: " + Int(s.x) + ", " + Int(s.y) + ", " + Int(s.w) + ", " + Int(s.h) + "\n";
                if (s.trim)
                    out += "\toffsets: " + Int(t.left) + ", " + std::to_string(bottom) + ", " + Int(t.sourceW) + ", " +
                           Int(t.sourceH) + "\n";
                if (s.rotated) out += std::string("\trotate: ") + turn + "\n";
            } else {
                out += std::string("  rotate: ") + turn + "\n";
                out += "  xy: " + Int(s.x) + ", " + Int(s.y) + "\n  size: " + Int(s.w) + ", " + Int(s.h) + "\n";
                out += "  orig: " + Int(t.sourceW) + ", " + Int(t.sourceH) + "\n  offset: " + Int(t.left) + ", " +
                       std::to_string(bottom) + "\n  index: " + Int(s.index) + "\n";
            }
        }
    }
    return out;
}

// ---- Unity ----------------------------------------------------------------------------

inline std::optional<std::string> WriteUnitySheet(const Descriptor& d)
{
    if (d.pages.empty()) return std::nullopt;
    // Only the first page is described. The page number of a sprite is not looked at, so each
    // sprite is written as lying on this page.
    const DescriptorPage& page = d.pages[0];
    // The image name goes into its header line unescaped, so a line break in it would start a new
    // line of the file.
    if (HasControl(page.image)) return std::nullopt;
    std::string out = "# Sprite sheet data for Unity.\n:format=40300\n:texture=" + page.image +
                      "\n:size=" + Int(page.w) + "x" + Int(page.h) + "\n:pivotpoints=enabled\n:borders=disabled\n\n";
    for (const Sprite& s : d.sprites) {
        std::string name;
        for (const char c : s.name) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Characters with a meaning in the line syntax are written as % and two hex digits: "a
            // b" becomes "a%20b". The percent sign is escaped too, so that decoding gives back the
            // same name.
            if (u <= 0x20 || c == '%' || c == '#' || c == ':' || c == ';' || c == '<' || u == 0x7F) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", u);
                name += buf;
            } else {
                name += c;
            }
        }
        // This format measures y from the bottom of the page to the lower edge of the sprite: page
        // height 100, y 10 and height 30 give 60. The page height must therefore be known for the
        // result to mean anything.
        const long long y = (long long)page.h - s.y - s.h;
        if (y < -2147483647LL || y > 2147483647LL) return std::nullopt;
        // The fields after the size are a fixed centre pivot and zero borders; they do not come
        // from the record.
        out += name + ";" + Int(s.x) + ";" + std::to_string(y) + ";" + Int(s.w) + ";" + Int(s.h) +
               "; 0.5;0.5; 0;0;0;0\n";
    }
    return out;
}

// ---- CSS --------------------------------------------------------------------------

inline std::optional<std::string> WriteCssSheet(const Descriptor& d)
{
    // Pages are known by their urls, numbered as they first appear: each page must
    // have its own url and first appear after the pages before it.
    for (size_t p = 0; p < d.pages.size(); ++p) {
        const std::string& url = d.pages[p].image;
        // The url is written inside double quotes with no escaping, so characters that would end
        // or alter the quoted string are refused.
        if (url.empty() || url.find_first_of("\"\\\n\r") != url.npos) return std::nullopt;
        for (size_t q = 0; q < p; ++q)
            if (d.pages[q].image == url) return std::nullopt;
    }
    // Counts the pages met so far, which is also the number the next new page must have. Pages 0,
    // 1, 0 pass, since going back to a known url is allowed, while 0, 2 does not.
    size_t seen = 0;
    for (const Sprite& s : d.sprites) {
        if (s.page < 0 || size_t(s.page) > seen || size_t(s.page) >= d.pages.size()) return std::nullopt;
        if (size_t(s.page) == seen) ++seen;
    }
    // A page that no sprite uses would leave no trace in the text, and so could not be read back.
    if (seen != d.pages.size()) return std::nullopt;
    std::string out = "/* sprites */\n";
    for (const Sprite& s : d.sprites) {
        if (s.name.empty()) return std::nullopt;
        const std::string& url = d.pages[size_t(s.page)].image;
        // Positions are written negated, and the negative of the smallest int does not fit an int
        // when read back.
        if (s.x == -2147483647 - 1 || s.y == -2147483647 - 1) return std::nullopt;
        std::string selector = ".";
        for (const char c : s.name) {
            const unsigned char u = static_cast<unsigned char>(c);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '-' || u >= 0x80) {
                selector += c;
            } else {
                char buf[8];
                // The space after the hex digits ends the escape; without it a following hex digit
                // would be taken as part of the code. "a.b" becomes "a\2e b".
                std::snprintf(buf, sizeof buf, "\\%x ", u);
                selector += buf;
            }
        }
        // The rule's box is the area taken up on the sheet, while w and h are those of the upright
        // sprite: a turned 10x20 sprite has a 20x10 box.
        const int boxW = s.rotated ? s.h : s.w, boxH = s.rotated ? s.w : s.h;
        out += selector + " { display:inline-block; background:url(\"" + url + "\") no-repeat " +
               std::to_string(-(long long)s.x) + "px " + std::to_string(-(long long)s.y) + "px; width:" + Int(boxW) +
               "px; height:" + Int(boxH) + "px";
        // The transform undoes the turn on the sheet. Positive CSS angles go clockwise, so a
        // sprite stored counter-clockwise gets 90 degrees and one stored clockwise gets -90.
        if (s.rotated)
            out += s.counterClockwise ? "; transform:rotate(90deg)" : "; -webkit-transform:rotate(-90deg); transform:rotate(-90deg)";
        if (s.trim) out += "; margin-left:" + Int(s.trim->left) + "px; margin-top:" + Int(s.trim->top) + "px";
        out += " }\n";
    }
    return out;
}

// ---- Godot ------------------------------------------------------------------------

inline std::optional<std::string> WriteGodotSheet(const Descriptor& d)
{
    // No separate test for missing pages is needed: sprites without a page fail here, and a
    // descriptor with neither gives an empty textures array.
    if (!InPageOrder(d)) return std::nullopt;
    std::string out = "{\n\t\"textures\": [";
    for (size_t p = 0; p < d.pages.size(); ++p) {
        const DescriptorPage& page = d.pages[p];
        out += std::string(p ? "," : "") + "\n\t\t{\n\t\t\t\"image\": " + JsonString(page.image) +
               ",\n\t\t\t\"size\": {\"w\": " + Int(page.w) + ", \"h\": " + Int(page.h) + "},\n\t\t\t\"sprites\": [";
        bool first = true;
        for (const Sprite& s : d.sprites) {
            if (size_t(s.page) != p) continue;
            out += std::string(first ? "" : ",") + "\n\t\t\t\t{\"filename\": " + JsonString(s.name) +
                   ", \"region\": {\"x\": " + Int(s.x) + ", \"y\": " + Int(s.y) + ", \"w\": " + Int(s.w) +
                   ", \"h\": " + Int(s.h) + "}";
            if (s.trim) {
                // The margin's w and h are the total space trimmed from each axis, not what is
                // left on the right or below: source width 50 and sprite width 30 give 20,
                // whatever the left margin is.
                const long long mw = (long long)s.trim->sourceW - s.w, mh = (long long)s.trim->sourceH - s.h;
                if (mw < -2147483647LL || mw > 2147483647LL || mh < -2147483647LL || mh > 2147483647LL)
                    return std::nullopt;
                out += ", \"margin\": {\"x\": " + Int(s.trim->left) + ", \"y\": " + Int(s.trim->top) +
                       ", \"w\": " + std::to_string(mw) + ", \"h\": " + std::to_string(mh) + "}";
            }
            out += "}";
            first = false;
        }
        out += "\n\t\t\t]\n\t\t}";
    }
    return out + "\n\t],\n\t\"meta\": {\"app\": \"round trip\"}\n}\n";
}

// ---- Egret2D ------------------------------------------------------------------------

inline std::optional<std::string> WriteEgretSheet(const Descriptor& d)
{
    if (d.pages.empty()) return std::nullopt;
    std::string out = "{\"file\":" + JsonString(d.pages[0].image) + ",\"frames\":{";
    bool first = true;
    for (const Sprite& s : d.sprites) {
        out += std::string(first ? "" : ",") + "\n" + JsonString(s.name) + ":{\"x\":" + Int(s.x) +
               ",\"y\":" + Int(s.y) + ",\"w\":" + Int(s.w) + ",\"h\":" + Int(s.h);
        // An untrimmed sprite gets no offset or source keys at all, so it stays distinct from one
        // with a trim of zero offsets.
        if (s.trim)
            out += ",\"offX\":" + Int(s.trim->left) + ",\"offY\":" + Int(s.trim->top) +
                   ",\"sourceW\":" + Int(s.trim->sourceW) + ",\"sourceH\":" + Int(s.trim->sourceH);
        out += ",\"hw\":0,\"hh\":0}";
        first = false;
    }
    return out + "}}\n";
}

// ---- Aseprite -------------------------------------------------------------------------

inline std::optional<std::string> WriteAseprite(const Descriptor& d, bool hash)
{
    // Indexed by the numeric value of the tag's direction, so the order must match that
    // enumeration. Values outside 0 to 3 are refused below before the array is read.
    static const char* const directions[] = {"forward", "reverse", "pingpong", "pingpong_reverse"};
    std::string out = hash ? "{ \"frames\": {" : "{ \"frames\": [";
    bool first = true;
    for (const Sprite& s : d.sprites) {
        out += std::string(first ? "" : ",") + "\n  ";
        // The hash form uses the name as the object's key, the array form puts it in a "filename"
        // member. Both leave one brace open, which the end of the loop closes.
        out += hash ? JsonString(s.name) + ": {" : "{ \"filename\": " + JsonString(s.name) + ", ";
        out += "\"frame\": {\"x\": " + Int(s.x) + ", \"y\": " + Int(s.y) + ", \"w\": " + Int(s.w) +
               ", \"h\": " + Int(s.h) + "}, \"rotated\": false, \"trimmed\": " + (s.trim ? "true" : "false");
        // Here w and h of spriteSourceSize repeat the frame's size; only x and y, the trimmed
        // margins, and the separate sourceSize add anything new.
        if (s.trim)
            out += ", \"spriteSourceSize\": {\"x\": " + Int(s.trim->left) + ", \"y\": " + Int(s.trim->top) +
                   ", \"w\": " + Int(s.w) + ", \"h\": " + Int(s.h) + "}, \"sourceSize\": {\"w\": " +
                   Int(s.trim->sourceW) + ", \"h\": " + Int(s.trim->sourceH) + "}";
        // Every frame of an Aseprite sheet has its duration; one without it is
        // written without, and the meta says whose sheet it is.
        if (s.durationMs >= 0) out += ", \"duration\": " + Int(s.durationMs);
        out += "}";
        first = false;
    }
    out += hash ? "\n },\n" : "\n ],\n";
    out += " \"meta\": { \"app\": \"https://www.aseprite.org/\", \"version\": \"1.3\", \"format\": \"RGBA8888\", "
           "\"scale\": \"1\", \"frameTags\": [";
    for (size_t i = 0; i < d.frameTags.size(); ++i) {
        const FrameTag& t = d.frameTags[i];
        if (int(t.direction) < 0 || int(t.direction) > 3) return std::nullopt;
        out += std::string(i ? ", " : "") + "{\"name\": " + JsonString(t.name) + ", \"from\": " + Int(t.from) +
               ", \"to\": " + Int(t.to) + ", \"direction\": \"" + directions[int(t.direction)] + "\"}";
    }
    return out + "] }\n}\n";
}

inline std::optional<std::string> Write(const Descriptor& d, Format format)
{
    // The paired formats share a writer and differ only in the flag passed. The return after the
    // switch is reached only by a value that is not one of the enumerators.
    switch (format) {
        case Format::GdxOlder:
            return WriteGdxAtlas(d, false);
        case Format::GdxNewer:
            return WriteGdxAtlas(d, true);
        case Format::Unity:
            return WriteUnitySheet(d);
        case Format::Css:
            return WriteCssSheet(d);
        case Format::Godot:
            return WriteGodotSheet(d);
        case Format::Egret:
            return WriteEgretSheet(d);
        case Format::AsepriteHash:
            return WriteAseprite(d, true);
        case Format::AsepriteArray:
            return WriteAseprite(d, false);
    }
    return std::nullopt;
}

}  // namespace formatwriters
