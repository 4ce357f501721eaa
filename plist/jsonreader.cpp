#include "plist/jsonreader.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

constexpr size_t kMaxInput = size_t(1) << 30;  // 1 GiB
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxName = 4096;

// nlohmann's id for a number that does not fit a double ("number overflow").
constexpr int kNumberOverflow = 406;

int Clamp(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}
int Clamp(uint64_t v)
{
    return v > uint64_t(INT_MAX) ? INT_MAX : int(v);
}
// The integer part (toward zero), clamped to int.
int Clamp(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The file name after the last '/' or '\'.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFileName(const std::string& a, const std::string& b)
{
    const std::string x = BaseName(a), y = BaseName(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (LowerAscii(x[i]) != LowerAscii(y[i])) return false;
    return true;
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
};

struct TextureEntry {
    JsonSheetInfo sheet;
    std::vector<Sprite> sprites;
};

// The event handler nlohmann's SAX parser calls. It follows where in the document
// each event falls by a stack of roles and builds the records as their fields come.
class Handler {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    // --- events ---
    bool null() { return true; }
    bool boolean(bool value)
    {
        if (Top() == Role::Frame && m_key == "rotated") m_sprite.rotated = value;
        return true;
    }
    bool number_integer(number_integer_t value) { return Number(Clamp(int64_t(value))); }
    bool number_unsigned(number_unsigned_t value) { return Number(Clamp(uint64_t(value))); }
    bool number_float(number_float_t value, const string_t&) { return Number(Clamp(double(value))); }
    bool binary(binary_t&) { return true; }

    bool string(string_t& value)
    {
        switch (Top()) {
            case Role::Frame:
                if (!m_frameInHash && m_key == "filename") {
                    if (!NameFits(value)) return false;
                    m_sprite.name = std::move(value);
                }
                break;
            case Role::Texture:
                if (m_key == "image") m_textures.back().sheet.image = std::move(value);
                break;
            case Role::Meta:
                if (m_key == "image")
                    m_meta.image = std::move(value);
                else if (m_key == "app")
                    m_app = std::move(value);
                else if (m_key == "version")
                    m_version = std::move(value);
                else if (m_key == "format")
                    m_pixelFormat = std::move(value);
                break;
            default:
                break;
        }
        return true;
    }

    bool key(string_t& value)
    {
        const Role top = Top();
        if (top == Role::Skip) return true;
        if (top == Role::FramesHash && !NameFits(value)) return false;
        m_key = std::move(value);
        return true;
    }

    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t, const std::string&, const json::exception& error)
    {
        m_errorId = error.id;
        m_error = error.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed id
        // means nothing to a reader of the message.
        if (!m_error.empty() && m_error[0] == '[') {
            const size_t close = m_error.find("] ");
            if (close != std::string::npos) m_error.erase(0, close + 2);
        }
        return false;
    }

    // --- outcome ---
    bool Refused() const { return !m_refusal.empty(); }
    const std::string& Refusal() const { return m_refusal; }
    bool Overflowed() const { return m_errorId == kNumberOverflow; }
    const std::string& Error() const { return m_error; }

    void Finish(JsonResult& out, const std::string& imageName)
    {
        out.status = JsonResult::Read;
        out.hasFrames = m_hasFrames;
        out.descriptor.reader = DescriptorReader::Json;
        out.descriptor.format = 0;
        out.meta = std::move(m_meta);
        out.app = std::move(m_app);
        out.version = std::move(m_version);
        out.pixelFormat = std::move(m_pixelFormat);
        for (const TextureEntry& t : m_textures) out.images.push_back(t.sheet.image);
        if (m_rootFrames || m_textures.empty()) {
            out.descriptor.sprites = std::move(m_rootSprites);
            out.sheet = out.meta;
            return;
        }
        for (size_t i = 0; i < m_textures.size(); ++i) {
            if (imageName.empty() || SameFileName(m_textures[i].sheet.image, imageName)) {
                out.texture = int(i);
                out.descriptor.sprites = std::move(m_textures[i].sprites);
                out.sheet = std::move(m_textures[i].sheet);
                return;
            }
        }
    }

private:
    Role Top() const { return m_stack.empty() ? Role::Skip : m_stack.back(); }

    bool Refuse(std::string reason)
    {
        m_refusal = std::move(reason);
        return false;
    }

    bool NameFits(const std::string& name)
    {
        if (name.size() <= kMaxName) return true;
        return Refuse("a frame name is " + std::to_string(name.size()) + " bytes long; at most " +
                      std::to_string(kMaxName) + " are read");
    }

    // The role of a container that opens here: an object when `object`, else an array.
    Role ChildRole(bool object)
    {
        if (m_stack.empty()) return object ? Role::Root : Role::Skip;
        switch (m_stack.back()) {
            case Role::Root:
                if (m_key == "frames") {
                    m_hasFrames = m_rootFrames = true;
                    m_target = -1;
                    return object ? Role::FramesHash : Role::FramesArray;
                }
                if (m_key == "textures" && !object) {
                    m_hasFrames = true;
                    return Role::Textures;
                }
                if (m_key == "meta" && object) return Role::Meta;
                return Role::Skip;
            case Role::FramesHash:
            case Role::FramesArray:
                if (!object) return Role::Skip;
                m_sprite = Sprite();
                m_hasSourceRect = m_hasSourceSize = false;
                m_sourceX = m_sourceY = m_sourceW = m_sourceH = 0;
                m_frameInHash = m_stack.back() == Role::FramesHash;
                if (m_frameInHash) m_sprite.name = std::move(m_key);
                return Role::Frame;
            case Role::Frame:
                if (!object) return Role::Skip;
                if (m_key == "frame") {
                    m_sprite.x = m_sprite.y = m_sprite.w = m_sprite.h = 0;
                    return Role::FrameRect;
                }
                if (m_key == "spriteSourceSize") {
                    m_hasSourceRect = true;
                    m_sourceX = m_sourceY = 0;
                    return Role::SpriteSourceSize;
                }
                if (m_key == "sourceSize") {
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
                if (m_key == "frames") {
                    m_target = int(m_textures.size()) - 1;
                    return object ? Role::FramesHash : Role::FramesArray;
                }
                if (m_key == "size" && object) {
                    m_textures.back().sheet.hasSize = true;
                    m_textures.back().sheet.w = m_textures.back().sheet.h = 0;
                    return Role::TextureSize;
                }
                return Role::Skip;
            case Role::Meta:
                if (m_key == "size" && object) {
                    m_meta.hasSize = true;
                    m_meta.w = m_meta.h = 0;
                    return Role::MetaSize;
                }
                return Role::Skip;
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

    bool Close()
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

    bool Number(int value)
    {
        switch (Top()) {
            case Role::FrameRect:
                if (m_key == "x")
                    m_sprite.x = value;
                else if (m_key == "y")
                    m_sprite.y = value;
                else if (m_key == "w")
                    m_sprite.w = value;
                else if (m_key == "h")
                    m_sprite.h = value;
                break;
            case Role::SpriteSourceSize:
                if (m_key == "x")
                    m_sourceX = value;
                else if (m_key == "y")
                    m_sourceY = value;
                break;
            case Role::SourceSize:
                if (m_key == "w")
                    m_sourceW = value;
                else if (m_key == "h")
                    m_sourceH = value;
                break;
            case Role::TextureSize:
                SizeField(m_textures.back().sheet, value);
                break;
            case Role::MetaSize:
                SizeField(m_meta, value);
                break;
            default:
                break;
        }
        return true;
    }

    void SizeField(JsonSheetInfo& sheet, int value)
    {
        if (m_key == "w")
            sheet.w = value;
        else if (m_key == "h")
            sheet.h = value;
    }

    std::vector<Role> m_stack;
    std::string m_key;  // the latest key of the innermost object that is read

    // The frame being read.
    Sprite m_sprite;
    bool m_frameInHash = false;
    bool m_hasSourceRect = false;
    bool m_hasSourceSize = false;
    int m_sourceX = 0, m_sourceY = 0, m_sourceW = 0, m_sourceH = 0;
    int m_target = -1;  // where finished frames go: -1 the root's list, else a texture entry

    bool m_hasFrames = false;
    bool m_rootFrames = false;
    std::vector<Sprite> m_rootSprites;
    std::vector<TextureEntry> m_textures;
    JsonSheetInfo m_meta;
    std::string m_app, m_version, m_pixelFormat;

    std::string m_refusal;
    int m_errorId = 0;
    std::string m_error;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether [s, e) is one JSON number whose magnitude is 1e300 or more. The decimal
// exponent is found from the digits and the exponent field alone (no conversion),
// with the exponent field saturated, so any length is safe.
bool IsHugeNumber(const char* s, const char* e)
{
    const char* q = s;
    if (q < e && *q == '-') ++q;
    if (q == e || !IsDigit(*q)) return false;
    const char* intStart = q;
    if (*q == '0')
        ++q;
    else
        while (q < e && IsDigit(*q)) ++q;
    const long long intDigits = q - intStart;
    const bool intZero = *intStart == '0';
    long long leadingFractionZeros = 0;
    bool fractionNonZero = false;
    if (q < e && *q == '.') {
        ++q;
        if (q == e || !IsDigit(*q)) return false;
        for (; q < e && IsDigit(*q); ++q) {
            if (*q != '0') fractionNonZero = true;
            if (!fractionNonZero) ++leadingFractionZeros;
        }
    }
    long long exponent = 0;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        bool negative = false;
        if (q < e && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q == e || !IsDigit(*q)) return false;
        for (; q < e && IsDigit(*q); ++q)
            if (exponent < 1000000000) exponent = exponent * 10 + (*q - '0');
        if (negative) exponent = -exponent;
    }
    if (q != e) return false;
    long long magnitude;  // value = d.ddd x 10^magnitude
    if (!intZero)
        magnitude = intDigits - 1 + exponent;
    else if (fractionNonZero)
        magnitude = -(leadingFractionZeros + 1) + exponent;
    else
        return false;  // zero
    return magnitude >= 300;
}

// Input for a second reading of a document in which some number does not fit a
// double (nlohmann gives up on the whole document there). It hands out the bytes as
// they are, except that every number of magnitude 1e300 or more outside strings is
// handed out as "1e300" or "-1e300" padded with spaces to its length: such numbers
// all clamp to the same int, and now none of them overflows. Positions stay those of
// the file.
class HugeNumbersTamed {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    HugeNumbersTamed(const char* p, const char* end) : m_p(p), m_end(end), m_runEnd(p) { Settle(); }

    char operator*() const
    {
        if (!m_replace || m_p >= m_runEnd) return *m_p;
        const size_t i = size_t(m_p - m_runStart);
        return i < m_replacement.size() ? m_replacement[i] : ' ';
    }

    HugeNumbersTamed& operator++()
    {
        Track(*m_p);
        ++m_p;
        Settle();
        return *this;
    }

    bool operator==(const HugeNumbersTamed& o) const { return m_p == o.m_p; }
    bool operator!=(const HugeNumbersTamed& o) const { return m_p != o.m_p; }

private:
    // Follows strings (with their escapes), so that digits inside them are left alone.
    void Track(char c)
    {
        if (!m_inString) {
            m_inString = c == '"';
        } else if (m_escape) {
            m_escape = false;
        } else if (c == '\\') {
            m_escape = true;
        } else if (c == '"') {
            m_inString = false;
        }
    }

    // At the start of a run of number characters outside a string: decide once for
    // the whole run.
    void Settle()
    {
        if (m_inString || m_p < m_runEnd || m_p == m_end || !(IsDigit(*m_p) || *m_p == '-')) return;
        const char* e = m_p;
        while (e < m_end && (IsDigit(*e) || *e == '-' || *e == '+' || *e == '.' || *e == 'e' || *e == 'E'))
            ++e;
        m_runStart = m_p;
        m_runEnd = e;
        m_replace = IsHugeNumber(m_p, e);
        if (m_replace) m_replacement = *m_p == '-' ? "-1e300" : "1e300";
    }

    const char* m_p;
    const char* m_end;
    const char* m_runStart = nullptr;
    const char* m_runEnd;
    bool m_replace = false;
    std::string m_replacement;
    bool m_inString = false;
    bool m_escape = false;
};

JsonResult Failure(JsonResult::Status status, std::string reason)
{
    JsonResult out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Json;
    return out;
}

// One reading of the whole input through `first`..`last`.
template <class Iterator>
JsonResult ReadOnce(Iterator first, Iterator last, const std::string& imageName, bool& overflowed)
{
    Handler handler;
    const bool ok = json::sax_parse(first, last, &handler);
    overflowed = false;
    if (handler.Refused()) return Failure(JsonResult::Refused, handler.Refusal());
    if (!ok) {
        overflowed = handler.Overflowed();
        return Failure(JsonResult::NotJson, handler.Error().empty() ? "not JSON" : handler.Error());
    }
    JsonResult out;
    handler.Finish(out, imageName);
    return out;
}

}  // namespace

JsonResult ReadJsonDescriptor(const char* bytes, size_t size, const std::string& imageName)
{
    if (size > kMaxInput)
        return Failure(JsonResult::Refused, "the descriptor is " + std::to_string(size) +
                                                " bytes long; at most " + std::to_string(kMaxInput) +
                                                " are read");
    if (size == 0) return Failure(JsonResult::NotJson, "the descriptor is empty");
    try {
        bool overflowed = false;
        JsonResult out = ReadOnce(bytes, bytes + size, imageName, overflowed);
        if (overflowed) {
            // A number too large for a double: read again with such numbers tamed.
            out = ReadOnce(HugeNumbersTamed(bytes, bytes + size),
                           HugeNumbersTamed(bytes + size, bytes + size), imageName, overflowed);
        }
        return out;
    } catch (const std::bad_alloc&) {
        return Failure(JsonResult::Refused, "not enough memory to read the descriptor");
    } catch (const std::exception& e) {
        return Failure(JsonResult::NotJson, e.what());
    } catch (...) {
        return Failure(JsonResult::NotJson, "the descriptor could not be read");
    }
}
