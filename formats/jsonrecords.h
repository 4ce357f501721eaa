#pragma once
// JsonRecords: builds a JSON descriptor's records from the document's events. Portable.
//
// Both readers of JSON drive it: the one-pass scanner (formats/jsonscan.h) and the
// library's event parser (formats/jsonreader.cpp). Given the same events, it builds the
// same result, whichever drove it. It follows where in the document each event falls
// by a stack of roles and builds the records as their fields come; nothing is kept of
// the parts that carry no record.
//
// Events: each returns false when the document goes beyond the reader's bounds
// (nesting, name length); Refusal() then says which, and the reading must stop.
// A member's key comes before its value; a number comes already clamped to int
// (see ClampJsonNumber). Strings come decoded (UTF-8), as views that need to live
// only during the call.
//
// The methods are defined here so that a reader calling them per event can inline them.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/jsonresult.h"

namespace jsonrecords {

constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxName = 4096;
constexpr size_t kMaxReserve = size_t(1) << 20;  // frames reserved at once, at most

inline int Clamp(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}
inline int Clamp(uint64_t v)
{
    return v > uint64_t(INT_MAX) ? INT_MAX : int(v);
}
// The integer part (toward zero), clamped to int.
inline int Clamp(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// What a container of the document is to the reader.
enum class Role : unsigned char {
    Skip,              // carries nothing the reader keeps
    Root,              // the root object
    FramesHash,        // "frames": {NAME: FRAME, ...}
    FramesArray,       // "frames": [FRAME, ...]
    Frame,             // one frame
    FrameRect,         // a frame's "frame": {x, y, w, h}
    SpriteSourceSize,  // a frame's "spriteSourceSize": {x, y, w, h}
    SourceSize,        // a frame's "sourceSize": {w, h}
    Textures,          // "textures": [ENTRY, ...]
    Texture,           // one multi-texture entry
    TextureSize,       // an entry's "size": {w, h}
    Meta,              // "meta"
    MetaSize,          // meta's "size": {w, h}
    FrameTags,         // meta's "frameTags": [TAG, ...] (Aseprite)
    FrameTag,          // one tag: {name, from, to, direction}
};

// The member names the reader knows; any other is Other.
enum class Key : unsigned char {
    Other,
    Frames,
    Textures,
    Meta,
    Filename,
    Frame,
    Rotated,
    SpriteSourceSize,
    SourceSize,
    Image,
    Size,
    App,
    Version,
    Format,
    X,
    Y,
    W,
    H,
    Duration,   // a frame's display time (Aseprite)
    Target,     // meta's "target" ("paper2d")
    FrameTags,  // meta's animation tags (Aseprite)
    Layers,     // meta's layers (Aseprite)
    Slices,     // meta's slices (Aseprite)
    Name,       // a tag's fields
    From,
    To,
    Direction,
};

inline Key KeyOf(std::string_view s)
{
    switch (s.size()) {
        case 1:
            switch (s[0]) {
                case 'x':
                    return Key::X;
                case 'y':
                    return Key::Y;
                case 'w':
                    return Key::W;
                case 'h':
                    return Key::H;
                default:
                    return Key::Other;
            }
        case 2:
            return s == "to" ? Key::To : Key::Other;
        case 3:
            return s == "app" ? Key::App : Key::Other;
        case 4:
            return s == "meta"   ? Key::Meta
                   : s == "size" ? Key::Size
                   : s == "name" ? Key::Name
                   : s == "from" ? Key::From
                                 : Key::Other;
        case 5:
            return s == "frame" ? Key::Frame : s == "image" ? Key::Image : Key::Other;
        case 6:
            return s == "frames"   ? Key::Frames
                   : s == "format" ? Key::Format
                   : s == "target" ? Key::Target
                   : s == "layers" ? Key::Layers
                   : s == "slices" ? Key::Slices
                                   : Key::Other;
        case 7:
            return s == "rotated" ? Key::Rotated : s == "version" ? Key::Version : Key::Other;
        case 8:
            return s == "textures"   ? Key::Textures
                   : s == "filename" ? Key::Filename
                   : s == "duration" ? Key::Duration
                                     : Key::Other;
        case 9:
            return s == "frameTags" ? Key::FrameTags : s == "direction" ? Key::Direction : Key::Other;
        case 10:
            return s == "sourceSize" ? Key::SourceSize : Key::Other;
        case 16:
            return s == "spriteSourceSize" ? Key::SpriteSourceSize : Key::Other;
        default:
            return Key::Other;
    }
}

// Whether two paths have the same file name (after the last '/' or '\\'), without
// regard to ASCII letter case.
inline bool SameFileName(std::string_view a, std::string_view b)
{
    const size_t slashA = a.find_last_of("/\\"), slashB = b.find_last_of("/\\");
    if (slashA != std::string_view::npos) a.remove_prefix(slashA + 1);
    if (slashB != std::string_view::npos) b.remove_prefix(slashB + 1);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

class JsonRecords {
public:
    JsonRecords() { m_stack.reserve(kMaxDepth); }

    // Says that the document has at most `count` objects (and so at most that many
    // frames): the first list of frames is made that large at once (up to
    // kMaxReserve), so that it is never moved while it grows. Each move would touch
    // fresh memory as large as the list; the part of the reservation that is never
    // filled is address space the system never backs with pages.
    void ExpectObjectsAtMost(size_t count) { m_framesAtMost = count < kMaxReserve ? count : kMaxReserve; }

    // --- events ---
    bool Null() { return true; }

    bool Boolean(bool value)
    {
        if (Top() == Role::Frame && m_key == Key::Rotated) m_sprite.rotated = value;
        return true;
    }

    bool Number(int value)
    {
        switch (Top()) {
            case Role::FrameRect:
                switch (m_key) {
                    case Key::X:
                        m_sprite.x = value;
                        break;
                    case Key::Y:
                        m_sprite.y = value;
                        break;
                    case Key::W:
                        m_sprite.w = value;
                        break;
                    case Key::H:
                        m_sprite.h = value;
                        break;
                    default:
                        break;
                }
                break;
            case Role::SpriteSourceSize:
                if (m_key == Key::X)
                    m_sourceX = value;
                else if (m_key == Key::Y)
                    m_sourceY = value;
                break;
            case Role::SourceSize:
                if (m_key == Key::W)
                    m_sourceW = value;
                else if (m_key == Key::H)
                    m_sourceH = value;
                break;
            case Role::TextureSize:
                SizeField(m_textures.back().sheet, value);
                break;
            case Role::MetaSize:
                SizeField(m_meta, value);
                break;
            case Role::Frame:
                if (m_key == Key::Duration) {
                    m_sprite.durationMs = value;
                    m_hasDuration = true;
                }
                break;
            case Role::FrameTag:
                if (m_key == Key::From)
                    m_frameTags.back().from = value;
                else if (m_key == Key::To)
                    m_frameTags.back().to = value;
                break;
            default:
                break;
        }
        return true;
    }

    bool String(std::string_view value)
    {
        switch (Top()) {
            case Role::Frame:
                if (!m_frameInHash && m_key == Key::Filename) {
                    if (!NameFits(value.size())) return false;
                    m_sprite.name.assign(value.data(), value.size());
                }
                break;
            case Role::Texture:
                if (m_key == Key::Image) m_textures.back().sheet.image.assign(value.data(), value.size());
                break;
            case Role::Meta:
                if (m_key == Key::Image)
                    m_meta.image.assign(value.data(), value.size());
                else if (m_key == Key::App)
                    m_app.assign(value.data(), value.size());
                else if (m_key == Key::Version)
                    m_version.assign(value.data(), value.size());
                else if (m_key == Key::Format)
                    m_pixelFormat.assign(value.data(), value.size());
                else if (m_key == Key::Target)
                    m_metaTarget.assign(value.data(), value.size());
                break;
            case Role::FrameTag:
                if (m_key == Key::Name) {
                    if (!NameFits(value.size())) return false;
                    m_frameTags.back().name.assign(value.data(), value.size());
                } else if (m_key == Key::Direction) {
                    m_frameTags.back().direction = DirectionOf(value);
                }
                break;
            default:
                break;
        }
        return true;
    }

    bool MemberKey(std::string_view value)
    {
        switch (Top()) {
            case Role::Skip:
                return true;
            case Role::FramesHash:
                // The key is the name of the frame that may follow.
                if (!NameFits(value.size())) return false;
                m_name.assign(value.data(), value.size());
                return true;
            default:
                m_key = KeyOf(value);
                return true;
        }
    }

    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }

    // The end of the innermost object or array.
    bool End()
    {
        if (m_stack.empty()) return true;
        const Role role = m_stack.back();
        m_stack.pop_back();
        if (role == Role::Frame) {
            if (m_hasSourceRect && m_hasSourceSize)
                m_sprite.trim = SpriteTrim{m_sourceW, m_sourceH, m_sourceX, m_sourceY};
            std::vector<Sprite>& list = m_target < 0 ? m_rootSprites : m_textures[size_t(m_target)].sprites;
            list.push_back(std::move(m_sprite));
            m_sprite = Sprite();
        }
        return true;
    }

    // --- outcome ---
    bool Refused() const { return !m_refusal.empty(); }
    const std::string& Refusal() const { return m_refusal; }

    // The result of a document that was read to its end: its records (from the root's
    // frames, or from the texture entry that `imageName` picks) and its sheet.
    void Finish(JsonResult& out, const std::string& imageName)
    {
        out.status = JsonResult::Read;
        out.hasFrames = m_hasFrames;
        // Aseprite's sheets say so by their application, their frames' durations or
        // the animation data of their meta; Unreal's Paper2D sheets by their target.
        out.descriptor.reader = m_hasDuration || m_asepriteMeta || NamesAseprite(m_app) ? DescriptorReader::Aseprite
                                : m_metaTarget == "paper2d"                                ? DescriptorReader::Paper2D
                                                                                         : DescriptorReader::Json;
        out.descriptor.frameTags = std::move(m_frameTags);
        out.descriptor.format = 0;
        out.meta = std::move(m_meta);
        out.app = std::move(m_app);
        out.version = std::move(m_version);
        out.pixelFormat = std::move(m_pixelFormat);
        for (const TextureEntry& t : m_textures) out.images.push_back(t.sheet.image);
        if (m_rootFrames || m_textures.empty()) {
            out.descriptor.sprites = std::move(m_rootSprites);
            out.sheet = out.meta;
            if (!out.meta.image.empty() || out.meta.hasSize)
                out.descriptor.pages.push_back(DescriptorPage{out.meta.image, out.meta.w, out.meta.h});
            return;
        }
        // Every entry is a page, its frames in the file's order after the entry
        // before it's; `texture` names the one `imageName` picks.
        size_t total = 0;
        for (const TextureEntry& t : m_textures) total += t.sprites.size();
        out.descriptor.sprites.reserve(total);
        for (size_t i = 0; i < m_textures.size(); ++i) {
            TextureEntry& t = m_textures[i];
            out.descriptor.pages.push_back(DescriptorPage{t.sheet.image, t.sheet.w, t.sheet.h});
            for (Sprite& s : t.sprites) {
                s.page = int(i);
                out.descriptor.sprites.push_back(std::move(s));
            }
            if (out.texture < 0 && (imageName.empty() || SameFileName(t.sheet.image, imageName))) {
                out.texture = int(i);
                out.sheet = t.sheet;
            }
        }
    }

private:
    struct TextureEntry {
        JsonSheetInfo sheet;
        std::vector<Sprite> sprites;
    };

    Role Top() const { return m_stack.empty() ? Role::Skip : m_stack.back(); }

    bool Refuse(std::string reason)
    {
        m_refusal = std::move(reason);
        return false;
    }

    bool NameFits(size_t size)
    {
        if (size <= kMaxName) return true;
        return Refuse("a frame name is " + std::to_string(size) + " bytes long; at most " +
                      std::to_string(kMaxName) + " are read");
    }

    // Where the frames of a "frames" container that opens here go.
    Role OpenFrames(bool object, int target)
    {
        m_target = target;
        std::vector<Sprite>& list = target < 0 ? m_rootSprites : m_textures[size_t(target)].sprites;
        list.reserve(m_framesAtMost);
        m_framesAtMost = 0;
        return object ? Role::FramesHash : Role::FramesArray;
    }

    // The role of a container that opens here: an object when `object`, else an array.
    Role ChildRole(bool object)
    {
        if (m_stack.empty()) return object ? Role::Root : Role::Skip;
        switch (m_stack.back()) {
            case Role::Root:
                if (m_key == Key::Frames) {
                    m_hasFrames = m_rootFrames = true;
                    return OpenFrames(object, -1);
                }
                if (m_key == Key::Textures && !object) {
                    m_hasFrames = true;
                    return Role::Textures;
                }
                if (m_key == Key::Meta && object) return Role::Meta;
                return Role::Skip;
            case Role::FramesHash:
            case Role::FramesArray:
                if (!object) return Role::Skip;
                m_sprite = Sprite();
                m_hasSourceRect = m_hasSourceSize = false;
                m_sourceX = m_sourceY = m_sourceW = m_sourceH = 0;
                m_frameInHash = m_stack.back() == Role::FramesHash;
                if (m_frameInHash) m_sprite.name = std::move(m_name);
                return Role::Frame;
            case Role::Frame:
                if (!object) return Role::Skip;
                if (m_key == Key::Frame) {
                    m_sprite.x = m_sprite.y = m_sprite.w = m_sprite.h = 0;
                    return Role::FrameRect;
                }
                if (m_key == Key::SpriteSourceSize) {
                    m_hasSourceRect = true;
                    m_sourceX = m_sourceY = 0;
                    return Role::SpriteSourceSize;
                }
                if (m_key == Key::SourceSize) {
                    m_hasSourceSize = true;
                    m_sourceW = m_sourceH = 0;
                    return Role::SourceSize;
                }
                return Role::Skip;
            case Role::Textures:
                if (!object) return Role::Skip;
                m_textures.emplace_back();
                return Role::Texture;
            case Role::Texture:
                if (m_key == Key::Frames) return OpenFrames(object, int(m_textures.size()) - 1);
                if (m_key == Key::Size && object) {
                    m_textures.back().sheet.hasSize = true;
                    m_textures.back().sheet.w = m_textures.back().sheet.h = 0;
                    return Role::TextureSize;
                }
                return Role::Skip;
            case Role::Meta:
                if (m_key == Key::Size && object) {
                    m_meta.hasSize = true;
                    m_meta.w = m_meta.h = 0;
                    return Role::MetaSize;
                }
                if (m_key == Key::FrameTags || m_key == Key::Layers || m_key == Key::Slices) m_asepriteMeta = true;
                if (m_key == Key::FrameTags && !object) return Role::FrameTags;
                return Role::Skip;
            case Role::FrameTags:
                if (!object) return Role::Skip;
                m_frameTags.emplace_back();
                return Role::FrameTag;
            default:
                return Role::Skip;
        }
    }

    bool Open(bool object)
    {
        if (m_stack.size() >= kMaxDepth)
            return Refuse("the document nests deeper than " + std::to_string(kMaxDepth) + " levels");
        const Role role = ChildRole(object);
        m_stack.push_back(role);
        return true;
    }

    static FrameTag::Direction DirectionOf(std::string_view s)
    {
        return s == "reverse"            ? FrameTag::Reverse
               : s == "pingpong"         ? FrameTag::PingPong
               : s == "pingpong_reverse" ? FrameTag::PingPongReverse
                                         : FrameTag::Forward;
    }

    // Whether an application's name or address holds "aseprite", in any case.
    static bool NamesAseprite(std::string_view app)
    {
        static const char word[] = "aseprite";
        const size_t n = sizeof word - 1;
        for (size_t i = 0; i + n <= app.size(); ++i) {
            size_t j = 0;
            while (j < n && (app[i + j] | 0x20) == word[j]) ++j;
            if (j == n) return true;
        }
        return false;
    }

    void SizeField(JsonSheetInfo& sheet, int value)
    {
        if (m_key == Key::W)
            sheet.w = value;
        else if (m_key == Key::H)
            sheet.h = value;
    }

    std::vector<Role> m_stack;
    Key m_key = Key::Other;  // the latest key of the innermost object that is read
    std::string m_name;      // the latest key of "frames" in the hash form

    // The frame being read.
    Sprite m_sprite;
    bool m_frameInHash = false;
    bool m_hasSourceRect = false;
    bool m_hasSourceSize = false;
    int m_sourceX = 0, m_sourceY = 0, m_sourceW = 0, m_sourceH = 0;
    int m_target = -1;  // where finished frames go: -1 the root's list, else a texture entry
    size_t m_framesAtMost = 0;

    bool m_hasFrames = false;
    bool m_rootFrames = false;
    std::vector<Sprite> m_rootSprites;
    std::vector<TextureEntry> m_textures;
    JsonSheetInfo m_meta;
    std::string m_app, m_version, m_pixelFormat;
    std::string m_metaTarget;         // meta's "target"
    bool m_hasDuration = false;       // a frame has a number "duration"
    bool m_asepriteMeta = false;      // meta has "frameTags", "layers" or "slices"
    std::vector<FrameTag> m_frameTags;

    std::string m_refusal;
};

}  // namespace jsonrecords

using jsonrecords::JsonRecords;
