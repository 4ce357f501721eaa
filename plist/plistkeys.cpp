#include "plist/plistkeys.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "plist/plistvalue.h"
#include "plist/xmlpull.h"

namespace {

using plistvalue::Number;

constexpr size_t kMaxKeyBytes = 4096;

// Elements of a property list.
enum class Elem : uint8_t { Other, Plist, Dict, Key, String, Integer, Real, True, False, Array, Date, Data };

Elem ElemOf(std::string_view n)
{
    switch (n.size()) {
        case 3:
            return n == "key" ? Elem::Key : Elem::Other;
        case 4:
            if (n == "dict") return Elem::Dict;
            if (n == "real") return Elem::Real;
            if (n == "true") return Elem::True;
            if (n == "data") return Elem::Data;
            if (n == "date") return Elem::Date;
            return Elem::Other;
        case 5:
            if (n == "false") return Elem::False;
            if (n == "array") return Elem::Array;
            if (n == "plist") return Elem::Plist;
            return Elem::Other;
        case 6:
            return n == "string" ? Elem::String : Elem::Other;
        case 7:
            return n == "integer" ? Elem::Integer : Elem::Other;
        default:
            return Elem::Other;
    }
}

// Keys of a frame dict, of all formats.
enum FrameKey : uint8_t {
    kNoKey,  // no key waits for its value
    kUnknownKey,
    kX,
    kY,
    kWidth,
    kHeight,
    kOffsetX,
    kOffsetY,
    kOriginalWidth,
    kOriginalHeight,
    kFrame,
    kOffset,
    kRotated,
    kSourceColorRect,
    kSourceSize,
    kTextureRect,
    kTextureRotated,
    kSpriteSize,
    kSpriteOffset,
    kSpriteSourceSize,
    kAliases,
};

FrameKey FrameKeyOf(std::string_view k)
{
    switch (k.size()) {
        case 1:
            return k[0] == 'x' ? kX : k[0] == 'y' ? kY : kUnknownKey;
        case 5:
            return k == "width" ? kWidth : k == "frame" ? kFrame : kUnknownKey;
        case 6:
            return k == "height" ? kHeight : k == "offset" ? kOffset : kUnknownKey;
        case 7:
            if (k == "offsetX") return kOffsetX;
            if (k == "offsetY") return kOffsetY;
            if (k == "rotated") return kRotated;
            if (k == "aliases") return kAliases;
            return kUnknownKey;
        case 10:
            return k == "sourceSize" ? kSourceSize : k == "spriteSize" ? kSpriteSize : kUnknownKey;
        case 11:
            return k == "textureRect" ? kTextureRect : kUnknownKey;
        case 12:
            return k == "spriteOffset" ? kSpriteOffset : kUnknownKey;
        case 13:
            return k == "originalWidth" ? kOriginalWidth : kUnknownKey;
        case 14:
            return k == "originalHeight"   ? kOriginalHeight
                   : k == "textureRotated" ? kTextureRotated
                                           : kUnknownKey;
        case 15:
            return k == "sourceColorRect" ? kSourceColorRect : kUnknownKey;
        case 16:
            return k == "spriteSourceSize" ? kSpriteSourceSize : kUnknownKey;
        default:
            return kUnknownKey;
    }
}

// Keys of the root dict and of the metadata dict that matter here.
enum : uint8_t { kFramesKey = kAliases + 1, kMetadataKey, kFormatKey, kNamePending };

// One frame dict as read, before the format (which may come after the frames) is known.
struct RawFrame {
    std::string name;
    std::vector<std::string> aliases;
    uint32_t have = 0;  // bit k: key k gave a value of its kind
    int x = 0, y = 0, width = 0, height = 0, originalWidth = 0, originalHeight = 0;
    double offsetX = 0, offsetY = 0;
    int frame[4] = {}, sourceColorRect[4] = {}, textureRect[4] = {};
    int sourceSize[2] = {}, spriteSize[2] = {}, spriteSourceSize[2] = {};
    double offset[2] = {}, spriteOffset[2] = {};
    bool rotated = false, textureRotated = false;

    bool Has(FrameKey k) const { return (have >> k) & 1; }
};

// What an open element is to the reader.
enum class Ctx : uint8_t {
    Other,
    Document,
    Plist,
    RootDict,
    FramesDict,
    FrameDict,
    MetadataDict,
    Aliases,
    Leaf
};
// What a leaf element's text is for.
enum class Role : uint8_t {
    None,
    RootKey,
    FrameName,
    FrameKey,
    FrameValue,
    Alias,
    MetaKey,
    Format,
    OtherKey
};

struct Level {
    Ctx ctx = Ctx::Other;
    Role role = Role::None;
    Elem elem = Elem::Other;
    uint8_t key = kNoKey;  // a dict: the key waiting for its value; a FrameValue leaf: its key
    bool broken = false;   // a leaf that holds an element: its text counts for nothing
    bool valued = false;   // <plist>: its value has come
};

bool IsValue(Elem e)
{
    return e != Elem::Other && e != Elem::Key && e != Elem::Plist;
}

int Abs(int v)
{
    return v >= 0 ? v : v == INT_MIN ? INT_MAX : -v;
}

SpriteTrim TrimFromOffset(int W, int H, int w, int h, double offsetX, double offsetY)
{
    SpriteTrim t;
    t.sourceW = W;
    t.sourceH = H;
    t.left = plistvalue::RoundToInt((double(W) - double(w)) / 2.0 + offsetX);
    t.top = plistvalue::RoundToInt((double(H) - double(h)) / 2.0 - offsetY);
    return t;
}

Sprite Build(RawFrame& f, int format)
{
    if (format < 0 || format > 3) format = f.Has(kTextureRect) ? 3 : f.Has(kFrame) ? 2 : 0;
    Sprite s;
    s.name = std::move(f.name);
    switch (format) {
        case 0:
            s.x = f.x;
            s.y = f.y;
            s.w = f.width;
            s.h = f.height;
            if (f.Has(kOriginalWidth) && f.Has(kOriginalHeight))
                s.trim = TrimFromOffset(Abs(f.originalWidth), Abs(f.originalHeight), s.w, s.h, f.offsetX,
                                        f.offsetY);
            break;
        case 1:
        case 2:
            s.x = f.frame[0];
            s.y = f.frame[1];
            s.w = f.frame[2];
            s.h = f.frame[3];
            if (format == 2) s.rotated = f.rotated;
            if (f.Has(kSourceSize)) {
                s.trim = TrimFromOffset(f.sourceSize[0], f.sourceSize[1], s.w, s.h, f.offset[0], f.offset[1]);
                if (format == 2 && f.Has(kSourceColorRect)) {
                    s.trim->left = f.sourceColorRect[0];
                    s.trim->top = f.sourceColorRect[1];
                }
            }
            break;
        default:
            s.x = f.textureRect[0];
            s.y = f.textureRect[1];
            s.w = f.spriteSize[0];
            s.h = f.spriteSize[1];
            s.rotated = f.textureRotated;
            if (f.Has(kSpriteSourceSize))
                s.trim = TrimFromOffset(f.spriteSourceSize[0], f.spriteSourceSize[1], s.w, s.h,
                                        f.spriteOffset[0], f.spriteOffset[1]);
            s.aliases = std::move(f.aliases);
            break;
    }
    return s;
}

// Stores a <integer>, <real> or <string> value of a frame's key; a value of another
// kind than the key calls for is left out.
void Assign(RawFrame& f, uint8_t key, Elem elem, std::string_view text)
{
    const bool number = elem == Elem::Integer || elem == Elem::Real;
    const bool string = elem == Elem::String;
    Number n[4];
    bool ok = false;
    switch (key) {
        case kX:
        case kY:
        case kWidth:
        case kHeight:
        case kOriginalWidth:
        case kOriginalHeight:
            if ((ok = number && plistvalue::ParseNumber(text, n[0]))) {
                int* slot[] = {&f.x, &f.y, &f.width, &f.height, &f.originalWidth, &f.originalHeight};
                const int index = key <= kHeight ? key - kX : key - kOriginalWidth + 4;
                *slot[index] = n[0].truncated;
            }
            break;
        case kOffsetX:
        case kOffsetY:
            if ((ok = number && plistvalue::ParseNumber(text, n[0])))
                (key == kOffsetX ? f.offsetX : f.offsetY) = n[0].value;
            break;
        case kFrame:
        case kSourceColorRect:
        case kTextureRect:
            if ((ok = string && plistvalue::ParseRect(text, n))) {
                int* r = key == kFrame             ? f.frame
                         : key == kSourceColorRect ? f.sourceColorRect
                                                   : f.textureRect;
                for (int i = 0; i < 4; ++i) r[i] = n[i].truncated;
            }
            break;
        case kOffset:
        case kSpriteOffset:
            if ((ok = string && plistvalue::ParsePair(text, n))) {
                double* p = key == kOffset ? f.offset : f.spriteOffset;
                p[0] = n[0].value;
                p[1] = n[1].value;
            }
            break;
        case kSourceSize:
        case kSpriteSize:
        case kSpriteSourceSize:
            if ((ok = string && plistvalue::ParsePair(text, n))) {
                int* p = key == kSourceSize   ? f.sourceSize
                         : key == kSpriteSize ? f.spriteSize
                                              : f.spriteSourceSize;
                p[0] = n[0].truncated;
                p[1] = n[1].truncated;
            }
            break;
        default:
            break;
    }
    if (ok) f.have |= uint32_t(1) << key;
}

class Reader {
public:
    Reader(const char* bytes, size_t size) : m_xml(bytes, size) {}

    PlistKeysResult Run();

private:
    bool Start();  // false: stop (m_result says why)
    bool Text();
    void End();
    bool Fail(PlistKeysResult::Status status, std::string reason);

    XmlPull m_xml;
    Level m_levels[XmlPull::kMaxDepth + 1];
    std::string_view m_leafText;
    std::string m_pendingName;
    std::vector<RawFrame> m_frames;
    bool m_hasFrames = false;
    int m_format = 0;
    PlistKeysResult m_result;
};

bool Reader::Fail(PlistKeysResult::Status status, std::string reason)
{
    m_result.status = status;
    m_result.reason = std::move(reason);
    return false;
}

PlistKeysResult Reader::Run()
{
    m_result.descriptor.reader = DescriptorReader::PlistKeys;
    m_levels[0].ctx = Ctx::Document;
    for (;;) {
        bool go = true;
        switch (m_xml.Next()) {
            case XmlPull::StartElement:
                go = Start();
                break;
            case XmlPull::EndElement:
                End();
                break;
            case XmlPull::Characters:
                go = Text();
                break;
            case XmlPull::Error:
                go = Fail(m_xml.ErrorKind() == XmlPull::Refused ? PlistKeysResult::Refused
                                                                : PlistKeysResult::NotWellFormed,
                          m_xml.ErrorMessage());
                break;
            case XmlPull::EndDocument: {
                m_result.status = PlistKeysResult::Read;
                m_result.hasFrames = m_hasFrames;
                m_result.descriptor.format = m_format;
                std::vector<Sprite>& sprites = m_result.descriptor.sprites;
                sprites.reserve(m_frames.size());
                for (RawFrame& f : m_frames) sprites.push_back(Build(f, m_format));
                return std::move(m_result);
            }
        }
        if (!go) return std::move(m_result);
    }
}

bool Reader::Start()
{
    const int depth = m_xml.Depth();
    Level& parent = m_levels[depth - 1];
    Level& me = m_levels[depth];
    me = Level();
    me.elem = ElemOf(m_xml.Name());
    const Elem e = me.elem;
    auto leaf = [&](Role role) {
        me.ctx = Ctx::Leaf;
        me.role = role;
        m_leafText = std::string_view();
    };
    switch (parent.ctx) {
        case Ctx::Document:
            if (e == Elem::Plist)
                me.ctx = Ctx::Plist;
            else if (e == Elem::Dict)
                me.ctx = Ctx::RootDict;
            else
                return Fail(PlistKeysResult::NotWellFormed, m_xml.Where() + ": the root element <" +
                                                                std::string(m_xml.Name().substr(0, 40)) +
                                                                "> is not <plist> or <dict>");
            return true;
        case Ctx::Plist:
            if (IsValue(e) && !parent.valued) {
                parent.valued = true;
                if (e == Elem::Dict) me.ctx = Ctx::RootDict;
                return true;
            }
            break;
        case Ctx::RootDict:
            if (e == Elem::Key) {
                leaf(Role::RootKey);
                return true;
            }
            if (IsValue(e)) {
                if (parent.key == kFramesKey) {
                    m_frames.clear();  // the later `frames` counts
                    m_hasFrames = e == Elem::Dict;
                    if (m_hasFrames) me.ctx = Ctx::FramesDict;
                } else if (parent.key == kMetadataKey) {
                    m_format = 0;
                    if (e == Elem::Dict) me.ctx = Ctx::MetadataDict;
                }
                parent.key = kNoKey;
                return true;
            }
            break;
        case Ctx::FramesDict:
            if (e == Elem::Key) {
                leaf(Role::FrameName);
                return true;
            }
            if (IsValue(e)) {
                if (parent.key == kNamePending && e == Elem::Dict) {
                    m_frames.emplace_back();
                    m_frames.back().name = std::move(m_pendingName);
                    me.ctx = Ctx::FrameDict;
                }
                parent.key = kNoKey;
                return true;
            }
            break;
        case Ctx::FrameDict:
            if (e == Elem::Key) {
                leaf(Role::FrameKey);
                return true;
            }
            if (IsValue(e)) {
                const uint8_t key = parent.key;
                parent.key = kNoKey;
                if (key == kNoKey || key == kUnknownKey) return true;
                RawFrame& f = m_frames.back();
                f.have &= ~(uint32_t(1) << key);  // the later value counts, even a bad one
                if (key == kRotated || key == kTextureRotated) {
                    const bool known = e == Elem::True || e == Elem::False;
                    (key == kRotated ? f.rotated : f.textureRotated) = e == Elem::True;
                    if (known) f.have |= uint32_t(1) << key;
                } else if (key == kAliases) {
                    f.aliases.clear();
                    if (e == Elem::Array) me.ctx = Ctx::Aliases;
                } else if (e == Elem::Integer || e == Elem::Real || e == Elem::String) {
                    leaf(Role::FrameValue);
                    me.key = key;
                }
                return true;
            }
            break;
        case Ctx::Aliases:
            if (e == Elem::String) {
                leaf(Role::Alias);
                return true;
            }
            break;
        case Ctx::MetadataDict:
            if (e == Elem::Key) {
                leaf(Role::MetaKey);
                return true;
            }
            if (IsValue(e)) {
                if (parent.key == kFormatKey) {
                    m_format = 0;
                    if (e == Elem::Integer || e == Elem::Real) leaf(Role::Format);
                }
                parent.key = kNoKey;
                return true;
            }
            break;
        case Ctx::Leaf:
            parent.broken = true;
            break;
        case Ctx::Other:
            break;
    }
    if (e == Elem::Key) leaf(Role::OtherKey);  // read only to hold it to the bound of keys
    return true;
}

bool Reader::Text()
{
    const Level& me = m_levels[m_xml.Depth()];
    if (me.ctx != Ctx::Leaf) return true;
    m_leafText = m_xml.Text();
    if (m_leafText.size() > kMaxKeyBytes) {
        if (me.role == Role::Alias)
            return Fail(PlistKeysResult::Refused, m_xml.Where() + ": an alias longer than 4096 bytes");
        if (me.elem == Elem::Key)
            return Fail(PlistKeysResult::Refused, m_xml.Where() + ": a key longer than 4096 bytes");
    }
    return true;
}

void Reader::End()
{
    const int depth = m_xml.Depth() + 1;
    const Level& me = m_levels[depth];
    if (me.ctx != Ctx::Leaf) return;
    Level& parent = m_levels[depth - 1];
    const std::string_view text = me.broken ? std::string_view() : m_leafText;
    switch (me.role) {
        case Role::RootKey:
            parent.key = kUnknownKey;
            if (!me.broken && text == "frames") parent.key = kFramesKey;
            if (!me.broken && text == "metadata") parent.key = kMetadataKey;
            break;
        case Role::FrameName:
            if (me.broken) {
                parent.key = kNoKey;
            } else {
                m_pendingName.assign(text.data(), text.size());
                parent.key = kNamePending;
            }
            break;
        case Role::FrameKey:
            parent.key = me.broken ? kUnknownKey : FrameKeyOf(text);
            break;
        case Role::FrameValue:
            if (!me.broken) Assign(m_frames.back(), me.key, me.elem, text);
            break;
        case Role::Alias:
            if (!me.broken) m_frames.back().aliases.emplace_back(text);
            break;
        case Role::MetaKey:
            parent.key = !me.broken && text == "format" ? uint8_t(kFormatKey) : uint8_t(kUnknownKey);
            break;
        case Role::Format: {
            Number n;
            if (!me.broken && plistvalue::ParseNumber(text, n)) m_format = n.truncated;
            break;
        }
        case Role::None:
        case Role::OtherKey:
            break;
    }
}

}  // namespace

PlistKeysResult ReadPlistKeys(const char* bytes, size_t size)
{
    if (bytes && size >= 6 && std::memcmp(bytes, "bplist", 6) == 0) {
        PlistKeysResult result;
        result.status = PlistKeysResult::Refused;
        result.reason = "a binary property list (bplist): only XML property lists are read";
        result.descriptor.reader = DescriptorReader::PlistKeys;
        return result;
    }
    try {
        Reader reader(bytes, size);
        return reader.Run();
    } catch (const std::exception&) {
        PlistKeysResult result;
        result.status = PlistKeysResult::Refused;
        result.reason = "out of memory";
        result.descriptor.reader = DescriptorReader::PlistKeys;
        return result;
    }
}
