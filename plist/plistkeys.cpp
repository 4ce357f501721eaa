#include "plist/plistkeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "plist/plistvalue.h"
#include "plist/xmlpull.h"

namespace {

using plistvalue::Number;

constexpr size_t kMaxKeyBytes = 4096;

// n equals the literal (n's size already checked): a compare of fixed size, which
// the compiler makes inline.
template <size_t N>
inline bool Is(std::string_view n, const char (&literal)[N])
{
    return std::memcmp(n.data(), literal, N - 1) == 0;
}

// Elements of a property list.
enum class Elem : uint8_t { Other, Plist, Dict, Key, String, Integer, Real, True, False, Array, Date, Data };

Elem ElemOf(std::string_view n)
{
    switch (n.size()) {
        case 3:
            return Is(n, "key") ? Elem::Key : Elem::Other;
        case 4:
            if (Is(n, "dict")) return Elem::Dict;
            if (Is(n, "real")) return Elem::Real;
            if (Is(n, "true")) return Elem::True;
            if (Is(n, "data")) return Elem::Data;
            if (Is(n, "date")) return Elem::Date;
            return Elem::Other;
        case 5:
            if (Is(n, "false")) return Elem::False;
            if (Is(n, "array")) return Elem::Array;
            if (Is(n, "plist")) return Elem::Plist;
            return Elem::Other;
        case 6:
            return Is(n, "string") ? Elem::String : Elem::Other;
        case 7:
            return Is(n, "integer") ? Elem::Integer : Elem::Other;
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
    // UIKit's frame dicts: the piece (x, y, w, h) and its place in the source.
    kW,
    kH,
    kOX,
    kOY,
    kOW,
    kOH,
};

FrameKey FrameKeyOf(std::string_view k)
{
    switch (k.size()) {
        case 1:
            switch (k[0]) {
                case 'x':
                    return kX;
                case 'y':
                    return kY;
                case 'w':
                    return kW;
                case 'h':
                    return kH;
                default:
                    return kUnknownKey;
            }
        case 2:
            if (k[0] != 'o') return kUnknownKey;
            switch (k[1]) {
                case 'X':
                    return kOX;
                case 'Y':
                    return kOY;
                case 'W':
                    return kOW;
                case 'H':
                    return kOH;
                default:
                    return kUnknownKey;
            }
        case 5:
            return Is(k, "width") ? kWidth : Is(k, "frame") ? kFrame : kUnknownKey;
        case 6:
            return Is(k, "height") ? kHeight : Is(k, "offset") ? kOffset : kUnknownKey;
        case 7:
            if (Is(k, "offsetX")) return kOffsetX;
            if (Is(k, "offsetY")) return kOffsetY;
            if (Is(k, "rotated")) return kRotated;
            if (Is(k, "aliases")) return kAliases;
            return kUnknownKey;
        case 10:
            return Is(k, "sourceSize") ? kSourceSize : Is(k, "spriteSize") ? kSpriteSize : kUnknownKey;
        case 11:
            return Is(k, "textureRect") ? kTextureRect : kUnknownKey;
        case 12:
            return Is(k, "spriteOffset") ? kSpriteOffset : kUnknownKey;
        case 13:
            return Is(k, "originalWidth") ? kOriginalWidth : kUnknownKey;
        case 14:
            return Is(k, "originalHeight")   ? kOriginalHeight
                   : Is(k, "textureRotated") ? kTextureRotated
                                             : kUnknownKey;
        case 15:
            return Is(k, "sourceColorRect") ? kSourceColorRect : kUnknownKey;
        case 16:
            return Is(k, "spriteSourceSize") ? kSpriteSourceSize : kUnknownKey;
        default:
            return kUnknownKey;
    }
}

// Keys of the root dict and of the metadata dict that matter here.
enum : uint8_t { kFramesKey = kOH + 1, kMetadataKey, kMetaKey, kFormatKey, kImageKey, kWidthKey, kHeightKey, kNamePending };

// The fields of one frame dict, of all formats: what the format (which may come after
// the frames) picks from.
struct RawFrame {
    uint32_t have = 0;  // bit k: key k gave a value of its kind
    int x = 0, y = 0, width = 0, height = 0, originalWidth = 0, originalHeight = 0;
    int w = 0, h = 0, oX = 0, oY = 0, oW = 0, oH = 0;
    double offsetX = 0, offsetY = 0;
    int frame[4] = {}, sourceColorRect[4] = {}, textureRect[4] = {};
    int sourceSize[2] = {}, spriteSize[2] = {}, spriteSourceSize[2] = {};
    double offset[2] = {}, spriteOffset[2] = {};
    bool rotated = false, textureRotated = false;

    bool Has(FrameKey k) const { return (have >> k) & 1; }
};

// The values of frames' fields as read, one record after the other in blocks of
// bytes: the key, then its value (an int, a double, two or four ints, two doubles or
// a flag, by key). A key with the high bit set and no value: a value of the wrong
// kind, which takes back an earlier one. Far smaller than a RawFrame per frame, and
// in blocks, so that a large file's log is never copied as it grows.
class FieldLog {
public:
    static constexpr uint8_t kBad = 0x80;
    static constexpr uint8_t kBlockEnd = 0xFF;  // the rest of the block is unused

    uint32_t Records() const { return m_records; }
    void Clear()
    {
        m_blocks.clear();
        m_used = kBlock;
        m_records = 0;
    }
    void Bad(uint8_t key) { *Room(1) = uint8_t(key | kBad); }
    template <class T>
    void Put(uint8_t key, const T* values, size_t count)
    {
        uint8_t* p = Room(1 + sizeof(T) * count);
        *p = key;
        std::memcpy(p + 1, values, sizeof(T) * count);
    }

    // Reads the records back in the order they were written.
    class Cursor {
    public:
        explicit Cursor(const FieldLog& log) : m_log(log) {}
        // Plays the next `count` records onto f, in order: the later value of a key counts.
        void Replay(uint32_t count, RawFrame& f)
        {
            for (; count > 0; --count) {
                if (m_at == kBlock || m_log.m_blocks[m_block][m_at] == kBlockEnd) {
                    ++m_block;
                    m_at = 0;
                }
                const uint8_t* p = &m_log.m_blocks[m_block][m_at];
                const uint8_t key = *p++;
                if (key & kBad) {
                    f.have &= ~(uint32_t(1) << (key & ~kBad));
                    ++m_at;
                    continue;
                }
                f.have |= uint32_t(1) << key;
                switch (key) {
                    case kX:
                        p = Get(p, &f.x, 1);
                        break;
                    case kY:
                        p = Get(p, &f.y, 1);
                        break;
                    case kWidth:
                        p = Get(p, &f.width, 1);
                        break;
                    case kHeight:
                        p = Get(p, &f.height, 1);
                        break;
                    case kOriginalWidth:
                        p = Get(p, &f.originalWidth, 1);
                        break;
                    case kOriginalHeight:
                        p = Get(p, &f.originalHeight, 1);
                        break;
                    case kW:
                        p = Get(p, &f.w, 1);
                        break;
                    case kH:
                        p = Get(p, &f.h, 1);
                        break;
                    case kOX:
                        p = Get(p, &f.oX, 1);
                        break;
                    case kOY:
                        p = Get(p, &f.oY, 1);
                        break;
                    case kOW:
                        p = Get(p, &f.oW, 1);
                        break;
                    case kOH:
                        p = Get(p, &f.oH, 1);
                        break;
                    case kOffsetX:
                        p = Get(p, &f.offsetX, 1);
                        break;
                    case kOffsetY:
                        p = Get(p, &f.offsetY, 1);
                        break;
                    case kFrame:
                        p = Get(p, f.frame, 4);
                        break;
                    case kSourceColorRect:
                        p = Get(p, f.sourceColorRect, 4);
                        break;
                    case kTextureRect:
                        p = Get(p, f.textureRect, 4);
                        break;
                    case kSourceSize:
                        p = Get(p, f.sourceSize, 2);
                        break;
                    case kSpriteSize:
                        p = Get(p, f.spriteSize, 2);
                        break;
                    case kSpriteSourceSize:
                        p = Get(p, f.spriteSourceSize, 2);
                        break;
                    case kOffset:
                        p = Get(p, f.offset, 2);
                        break;
                    case kSpriteOffset:
                        p = Get(p, f.spriteOffset, 2);
                        break;
                    case kRotated:
                        p = Get(p, &f.rotated, 1);
                        break;
                    case kTextureRotated:
                        p = Get(p, &f.textureRotated, 1);
                        break;
                    default:
                        return;  // not written by Put
                }
                m_at = size_t(p - &m_log.m_blocks[m_block][0]);
            }
        }

    private:
        const FieldLog& m_log;
        size_t m_block = 0;
        size_t m_at = 0;
    };

private:
    static constexpr size_t kBlock = 64 * 1024;

    template <class T>
    static const uint8_t* Get(const uint8_t* p, T* values, size_t count)
    {
        std::memcpy(values, p, sizeof(T) * count);
        return p + sizeof(T) * count;
    }

    uint8_t* Room(size_t bytes)
    {
        if (kBlock - m_used < bytes) {
            if (m_used < kBlock) m_blocks.back()[m_used] = kBlockEnd;
            m_blocks.push_back(std::make_unique<uint8_t[]>(kBlock));
            m_used = 0;
        }
        uint8_t* p = &m_blocks.back()[m_used];
        m_used += bytes;
        ++m_records;
        return p;
    }

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    size_t m_used = kBlock;  // bytes used in the last block
    uint32_t m_records = 0;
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
    MetaDict,  // UIKit's "meta"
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
    MetaImage,
    MetaWidth,
    MetaHeight,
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

// A UIKit frame: the piece as it lies (never rotated), and where it sat in its
// source when the source size is stated.
void FillUIKit(Sprite& s, const RawFrame& f)
{
    s.aliases.clear();
    s.x = f.x;
    s.y = f.y;
    s.w = f.w;
    s.h = f.h;
    if (f.Has(kOW) && f.Has(kOH)) s.trim = SpriteTrim{f.oW, f.oH, f.oX, f.oY};
}

// Sets the sprite's fields from the frame's by the rules of the format.
void Fill(Sprite& s, const RawFrame& f, int format)
{
    if (format < 0 || format > 3) format = f.Has(kTextureRect) ? 3 : f.Has(kFrame) ? 2 : 0;
    if (format != 3) s.aliases.clear();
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
            break;
    }
}

// Logs a <integer>, <real> or <string> value of a frame's key; a value of another
// kind than the key calls for, or one that does not read, is logged as bad.
void Assign(FieldLog& log, uint8_t key, Elem elem, std::string_view text)
{
    const bool number = elem == Elem::Integer || elem == Elem::Real;
    const bool string = elem == Elem::String;
    Number n[4];
    switch (key) {
        case kX:
        case kY:
        case kWidth:
        case kHeight:
        case kOriginalWidth:
        case kOriginalHeight:
        case kW:
        case kH:
        case kOX:
        case kOY:
        case kOW:
        case kOH:
            if (number && plistvalue::ParseNumber(text, n[0])) return log.Put(key, &n[0].truncated, 1);
            break;
        case kOffsetX:
        case kOffsetY:
            if (number && plistvalue::ParseNumber(text, n[0])) return log.Put(key, &n[0].value, 1);
            break;
        case kFrame:
        case kSourceColorRect:
        case kTextureRect:
            if (string && plistvalue::ParseRect(text, n)) {
                const int v[4] = {n[0].truncated, n[1].truncated, n[2].truncated, n[3].truncated};
                return log.Put(key, v, 4);
            }
            break;
        case kOffset:
        case kSpriteOffset:
            if (string && plistvalue::ParsePair(text, n)) {
                const double v[2] = {n[0].value, n[1].value};
                return log.Put(key, v, 2);
            }
            break;
        case kSourceSize:
        case kSpriteSize:
        case kSpriteSourceSize:
            if (string && plistvalue::ParsePair(text, n)) {
                const int v[2] = {n[0].truncated, n[1].truncated};
                return log.Put(key, v, 2);
            }
            break;
        default:
            break;
    }
    log.Bad(key);
}

class Reader {
public:
    Reader(const char* bytes, size_t size) : m_xml(bytes, size) { m_xml.SkipWhitespaceBetweenElements(true); }

    PlistKeysResult Run();

private:
    bool Start();  // false: stop (m_result says why)
    bool Text();
    void End();
    bool Leaf();  // a leaf of the frames dict or of a frame dict read whole; false: none there
    bool StartFrameValue(uint8_t key, Elem e);
    void AddFrame();  // a frame named m_pendingName, its fields from the next record on
    bool Fail(PlistKeysResult::Status status, std::string reason);

    PlistKeysResult m_result;
    XmlPull m_xml;
    Level m_levels[XmlPull::kMaxDepth + 1];
    std::string_view m_leafText;
    std::string m_pendingName;
    // The frames as read, in the result: name and aliases; the rest comes when the
    // format is known, from the field records that begin at m_firstRecords[i].
    std::vector<Sprite>& m_sprites = m_result.descriptor.sprites;
    std::vector<uint32_t> m_firstRecords;
    FieldLog m_fields;
    bool m_hasFrames = false;
    int m_format = 0;
    bool m_hasMeta = false;      // the root dict has "meta" (UIKit) ...
    bool m_hasMetadata = false;  // ... or "metadata" (cocos2d)
    bool m_uikitKeys = false;    // a frame dict has w, h, oW or oH
    DescriptorPage m_metaPage;   // UIKit's meta: image, width, height
};

void Reader::AddFrame()
{
    if (m_sprites.empty()) {
        // Room for the frames at once, from a bound of their count that the usual
        // files stay below (a frame dict with its name and keys takes well over 128
        // bytes), so that the records are built once, in place, and never moved.
        // Reserved, not filled: pages beyond the frames read are never touched. A
        // file of more frames grows the vector as usual.
        const size_t guess = std::min(m_xml.InputBytes() / 128, size_t(1) << 20);
        m_sprites.reserve(guess);
        m_firstRecords.reserve(guess);
    }
    m_sprites.emplace_back().name = std::move(m_pendingName);
    m_firstRecords.push_back(m_fields.Records());
}

bool Reader::Fail(PlistKeysResult::Status status, std::string reason)
{
    m_result.status = status;
    m_result.reason = std::move(reason);
    std::vector<Sprite>().swap(m_sprites);  // no sprites unless Read
    return false;
}

PlistKeysResult Reader::Run()
{
    m_result.descriptor.reader = DescriptorReader::PlistKeys;
    m_levels[0].ctx = Ctx::Document;
    for (;;) {
        bool go = true;
        const Ctx ctx = m_levels[m_xml.Depth()].ctx;
        if (ctx == Ctx::FrameDict || ctx == Ctx::FramesDict)
            while (Leaf()) {}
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
                // "meta" (not "metadata") and frames keyed w, h, oW, oH: UIKit.
                const bool uikit = m_hasMeta && !m_hasMetadata && m_uikitKeys;
                if (uikit) {
                    m_result.descriptor.reader = DescriptorReader::UIKit;
                    m_result.descriptor.format = 0;
                    m_result.descriptor.statesRotation = false;
                    m_result.descriptor.pages.push_back(std::move(m_metaPage));
                }
                FieldLog::Cursor cursor(m_fields);
                for (size_t i = 0; i < sprites.size(); ++i) {
                    const uint32_t end = i + 1 < sprites.size() ? m_firstRecords[i + 1] : m_fields.Records();
                    RawFrame f;
                    cursor.Replay(end - m_firstRecords[i], f);
                    if (uikit)
                        FillUIKit(sprites[i], f);
                    else
                        Fill(sprites[i], f, m_format);
                }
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
                    m_sprites.clear();  // the later `frames` counts
                    m_firstRecords.clear();
                    m_fields.Clear();
                    m_hasFrames = e == Elem::Dict;
                    if (m_hasFrames) me.ctx = Ctx::FramesDict;
                } else if (parent.key == kMetadataKey) {
                    m_format = 0;
                    m_hasMetadata = true;
                    if (e == Elem::Dict) me.ctx = Ctx::MetadataDict;
                } else if (parent.key == kMetaKey) {
                    m_hasMeta = true;
                    m_metaPage = DescriptorPage();
                    if (e == Elem::Dict) me.ctx = Ctx::MetaDict;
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
                    AddFrame();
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
                if (StartFrameValue(key, e)) {
                    leaf(Role::FrameValue);
                    me.key = key;
                } else if (key == kAliases && e == Elem::Array) {
                    me.ctx = Ctx::Aliases;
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
        case Ctx::MetaDict:
            if (e == Elem::Key) {
                leaf(Role::MetaKey);
                return true;
            }
            if (IsValue(e)) {
                if (parent.key == kImageKey && e == Elem::String) leaf(Role::MetaImage);
                const bool number = e == Elem::Integer || e == Elem::Real;
                if (parent.key == kWidthKey && number) leaf(Role::MetaWidth);
                if (parent.key == kHeightKey && number) leaf(Role::MetaHeight);
                parent.key = kNoKey;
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

// The leaf as Start, Text and End would take it, where its parent is the frames dict
// or a frame dict: those do the same for a leaf there, in three steps.
bool Reader::Leaf()
{
    std::string_view name, text;
    if (!m_xml.NextLeaf(name, text)) return false;
    Level& parent = m_levels[m_xml.Depth()];
    const Elem e = ElemOf(name);
    if (parent.ctx == Ctx::FramesDict) {
        if (e == Elem::Key) {
            m_pendingName.assign(text.data(), text.size());
            parent.key = kNamePending;
        } else if (IsValue(e)) {
            if (parent.key == kNamePending && e == Elem::Dict) {
                AddFrame();
            }
            parent.key = kNoKey;
        }
        return true;
    }
    if (e == Elem::Key) {
        parent.key = FrameKeyOf(text);
        if (parent.key >= kW) m_uikitKeys = true;
        return true;
    }
    if (!IsValue(e)) return true;
    const uint8_t key = parent.key;
    parent.key = kNoKey;
    if (key == kNoKey || key == kUnknownKey) return true;
    if (StartFrameValue(key, e)) Assign(m_fields, key, e, text);
    return true;
}

// What a value element under a frame's key does at its start (the later value
// counts, even a bad one): a flag is logged, an aliases value clears the frame's
// aliases, a value of the wrong kind is logged as bad. True for a number or a
// string: its text is the value, for Assign.
bool Reader::StartFrameValue(uint8_t key, Elem e)
{
    if (key == kRotated || key == kTextureRotated) {
        const bool flag = e == Elem::True;
        if (flag || e == Elem::False)
            m_fields.Put(key, &flag, 1);
        else
            m_fields.Bad(key);
        return false;
    }
    if (key == kAliases) {
        m_sprites.back().aliases.clear();
        return false;
    }
    if (e == Elem::Integer || e == Elem::Real || e == Elem::String) return true;
    m_fields.Bad(key);
    return false;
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
            if (!me.broken && text == "meta") parent.key = kMetaKey;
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
            if (parent.key >= kW) m_uikitKeys = true;
            break;
        case Role::FrameValue:
            if (me.broken)
                m_fields.Bad(me.key);
            else
                Assign(m_fields, me.key, me.elem, text);
            break;
        case Role::Alias:
            if (!me.broken) m_sprites.back().aliases.emplace_back(text);
            break;
        case Role::MetaKey:
            parent.key = kUnknownKey;
            if (!me.broken && parent.ctx == Ctx::MetadataDict && text == "format") parent.key = kFormatKey;
            if (!me.broken && parent.ctx == Ctx::MetaDict) {
                if (text == "image") parent.key = kImageKey;
                if (text == "width") parent.key = kWidthKey;
                if (text == "height") parent.key = kHeightKey;
            }
            break;
        case Role::MetaImage:
            if (!me.broken) m_metaPage.image.assign(text.data(), text.size());
            break;
        case Role::MetaWidth:
        case Role::MetaHeight: {
            Number n;
            if (!me.broken && plistvalue::ParseNumber(text, n))
                (me.role == Role::MetaWidth ? m_metaPage.w : m_metaPage.h) = n.truncated;
            break;
        }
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

bool IsBinaryPlist(const char* bytes, size_t size)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return bytes && size >= 8 && std::memcmp(bytes, "bplist", 6) == 0 && digit(bytes[6]) && digit(bytes[7]);
}

PlistKeysResult ReadPlistKeys(const char* bytes, size_t size)
{
    if (IsBinaryPlist(bytes, size)) {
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
