#include "formats/xmlatlas.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include "plist/plistvalue.h"
#include "plist/xmlpull.h"

namespace {

// The attributes of a sprite element that matter, of both forms. The numbers are
// read into an array by these indices; a bit set of them says which were given.
enum Attr : unsigned {
    kName,
    kX,
    kY,
    kW,
    kH,
    kRotated,
    kLeft,  // frameX (negated) or oX
    kTop,   // frameY (negated) or oY
    kSourceW,
    kSourceH,
    kOther,
};

constexpr unsigned Bit(Attr a)
{
    return 1u << a;
}

// Attribute names of <SubTexture> and of <sprite>.
Attr StarlingAttr(std::string_view n)
{
    switch (n.size()) {
        case 1:
            return n[0] == 'x' ? kX : n[0] == 'y' ? kY : kOther;
        case 4:
            return n == "name" ? kName : kOther;
        case 5:
            return n == "width" ? kW : kOther;
        case 6:
            return n == "height" ? kH : n == "frameX" ? kLeft : n == "frameY" ? kTop : kOther;
        case 7:
            return n == "rotated" ? kRotated : kOther;
        case 10:
            return n == "frameWidth" ? kSourceW : kOther;
        case 11:
            return n == "frameHeight" ? kSourceH : kOther;
        default:
            return kOther;
    }
}

Attr GenericAttr(std::string_view n)
{
    if (n.size() == 1) {
        switch (n[0]) {
            case 'n':
                return kName;
            case 'x':
                return kX;
            case 'y':
                return kY;
            case 'w':
                return kW;
            case 'h':
                return kH;
            case 'r':
                return kRotated;
            default:
                return kOther;
        }
    }
    if (n.size() == 2 && n[0] == 'o') {
        switch (n[1]) {
            case 'X':
                return kLeft;
            case 'Y':
                return kTop;
            case 'W':
                return kSourceW;
            case 'H':
                return kSourceH;
            default:
                return kOther;
        }
    }
    return kOther;
}

// IntOf by the full rules of numbers. Out of line: it is rare.
#if defined(__GNUC__)
__attribute__((noinline))
#elif defined(_MSC_VER)
__declspec(noinline)
#endif
bool IntOfInFull(std::string_view text, int& out)
{
    plistvalue::Number n;
    if (!plistvalue::ParseNumber(text, n)) return false;
    out = n.truncated;
    return true;
}

// The value's integer part (a fraction cut off, "-0" read as 0), clamped to int.
// Inline: it is called for most attributes.
inline bool IntOf(std::string_view text, int& out)
{
    // The usual form, an optional minus and one to nine digits, read here; any
    // other by the full rules.
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    if (p != end && end - p <= 9) {
        int v = 0;
        while (p != end && static_cast<unsigned char>(*p - '0') < 10) v = v * 10 + (*p++ - '0');
        if (p == end) {
            out = negative ? -v : v;
            return true;
        }
    }
    return IntOfInFull(text, out);
}

class Reader {
public:
    Reader(const char* bytes, size_t size) : m_xml(bytes, size) { m_xml.SkipWhitespaceBetweenElements(true); }

    FormatRead Run();

private:
    bool Root();
    bool SpriteElement(bool starling);
    FormatRead Refuse(std::string reason)
    {
        FormatRead r;
        r.status = FormatRead::Refused;
        r.reason = std::move(reason);
        return r;
    }

    XmlPull m_xml;
    FormatRead m_result;
    std::string m_error;
    bool m_readerSet = false;
};

FormatRead Reader::Run()
{
    Descriptor& d = m_result.descriptor;
    d.reader = DescriptorReader::Starling;
    if (m_xml.Next() != XmlPull::StartElement || m_xml.Name() != "TextureAtlas") {
        FormatRead none;  // no XML before its root, or another root: not an atlas
        none.descriptor.reader = DescriptorReader::Starling;
        return none;
    }
    if (!Root()) return Refuse(m_error);
    // Room for the sprites an atlas of this size holds as packers write it (an
    // element with its frame attributes takes over 100 bytes); a denser file grows
    // the list.
    d.sprites.reserve(std::min(m_xml.InputBytes() / 100, size_t(1) << 20));
    for (;;) {
        switch (m_xml.Next()) {
            case XmlPull::StartElement:
                if (m_xml.Depth() == 2) {
                    const std::string_view n = m_xml.Name();
                    if ((n == "SubTexture" || n == "sprite") && !SpriteElement(n == "SubTexture"))
                        return Refuse(m_error);
                }
                break;
            case XmlPull::EndElement:
            case XmlPull::Characters:
                break;
            case XmlPull::EndDocument:
                m_result.status = FormatRead::Read;
                return std::move(m_result);
            case XmlPull::Error:
                return Refuse(m_xml.ErrorMessage());
        }
    }
}

bool Reader::Root()
{
    DescriptorPage page;
    std::string_view name, value;
    while (m_xml.NextAttribute(name, value)) {
        if (name == "imagePath") {
            page.image.assign(value.data(), value.size());
        } else if (name == "width" || name == "height") {
            int v = 0;
            if (!IntOf(value, v)) {
                m_error = m_xml.Where() + ": <TextureAtlas> " + std::string(name) + " is not a number";
                return false;
            }
            (name == "width" ? page.w : page.h) = v;
        }
    }
    if (m_xml.ErrorKind() != XmlPull::None) {
        m_error = m_xml.ErrorMessage();
        return false;
    }
    m_result.descriptor.pages.push_back(std::move(page));
    return true;
}

bool Reader::SpriteElement(bool starling)
{
    Descriptor& d = m_result.descriptor;
    if (!m_readerSet) {
        d.reader = starling ? DescriptorReader::Starling : DescriptorReader::XmlGeneric;
        m_readerSet = true;
    }
    Sprite& s = d.sprites.emplace_back();
    unsigned have = 0;        // Bit(a) for each attribute a given
    int number[kOther] = {};  // by Attr; those of the name and of rotated stay unused
    bool rotated = false;
    std::string_view name, value;
    while (m_xml.NextAttribute(name, value)) {
        const Attr a = starling ? StarlingAttr(name) : GenericAttr(name);
        if (a == kOther) continue;
        have |= Bit(a);
        if (a == kName) {
            if (value.size() > XmlPull::kMaxNameBytes) {
                m_error = m_xml.Where() + ": a sprite name longer than 4096 bytes";
                return false;
            }
            s.name.assign(value.data(), value.size());
        } else if (a == kRotated) {
            rotated = starling ? value == "true" || value == "1" : value == "y" || value == "true";
        } else if (!IntOf(value, number[a])) {
            m_error = m_xml.Where() + ": " + std::string(name.substr(0, 40)) + "=\"" +
                      std::string(value.substr(0, 40)) + "\" is not a number";
            return false;
        }
    }
    if (m_xml.ErrorKind() != XmlPull::None) {
        m_error = m_xml.ErrorMessage();
        return false;
    }
    const int x = number[kX], y = number[kY], w = number[kW], h = number[kH];
    const int left = number[kLeft], top = number[kTop];
    constexpr unsigned kNeeded = Bit(kName) | Bit(kX) | Bit(kY) | Bit(kW) | Bit(kH);
    if ((have & kNeeded) != kNeeded) {
        m_error = m_xml.Where() + (starling ? ": <SubTexture> without name, x, y, width or height"
                                            : ": <sprite> without n, x, y, w or h");
        return false;
    }
    s.x = x;
    s.y = y;
    s.rotated = rotated;
    // Starling writes the piece as it lies; the generic form the upright size.
    s.w = starling && rotated ? h : w;
    s.h = starling && rotated ? w : h;
    if ((have & (Bit(kSourceW) | Bit(kSourceH))) == (Bit(kSourceW) | Bit(kSourceH))) {
        SpriteTrim t;
        t.sourceW = number[kSourceW];
        t.sourceH = number[kSourceH];
        // frameX, frameY are where the frame starts seen from the piece: negated.
        t.left = starling ? (left == INT_MIN ? INT_MAX : -left) : left;
        t.top = starling ? (top == INT_MIN ? INT_MAX : -top) : top;
        s.trim = t;
    }
    return true;
}

}  // namespace

FormatRead ReadXmlAtlas(const char* bytes, size_t size)
{
    // Only content that starts as XML does (after a byte-order mark and white space)
    // is looked at further.
    size_t i = 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    if (!b) size = 0;
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
    const bool utf16 = size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
    while (!utf16 && i < size && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
    if (!utf16 && (i == size || b[i] != '<')) return FormatRead();
    try {
        Reader reader(bytes, size);
        return reader.Run();
    } catch (const std::exception&) {
        FormatRead r;
        r.status = FormatRead::Refused;
        r.reason = "out of memory";
        return r;
    }
}
