#include "formats/xmlatlas.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "plist/plistvalue.h"
#include "formats/textscan.h"
#include "formats/twoparts.h"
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
// Inline: it is called for most attributes. `document`: the text the value may lie
// in (a value decoded from references lies elsewhere), up to whose end bytes past
// the value may be loaded.
inline bool IntOf(std::string_view text, int& out, std::string_view document)
{
    // The usual form, an optional minus and one to eight digits, read here from one
    // load of eight bytes where they can be read (the digits checked and joined
    // without a branch per digit), else one digit a step; any other by the full
    // rules.
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    const size_t n = size_t(end - p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p), from = reinterpret_cast<uintptr_t>(document.data());
    if (n - 1 < 8 && at >= from && at - from + 8 <= document.size()) {
        // Each byte less '0' is a digit's value when below 10: then adding 0x76
        // leaves its top bit clear, as no byte below 0x80 has it already.
        constexpr uint64_t kOnes = 0x0101010101010101u;
        const uint64_t x = textscan::LoadWord(p) ^ (kOnes * '0');
        const uint64_t ours = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
        if ((((x + kOnes * 0x76) | x) & (kOnes * 0x80) & ours) == 0) {
            const int v = int(textscan::EightDigits(p, unsigned(n)));
            out = negative ? -v : v;
            return true;
        }
    } else if (n - 1 < 9) {
        int v = 0;
        while (p != end && static_cast<unsigned char>(*p - '0') < 10) v = v * 10 + (*p++ - '0');
        if (p == end) {
            out = negative ? -v : v;
            return true;
        }
    }
    return IntOfInFull(text, out);
}

// The sprite elements of the atlas, or of a part of it, as one reader finds them.
class Part {
public:
    explicit Part(XmlPull& xml) : m_xml(xml), m_document(xml.Input()) {}

    enum Outcome {
        Ended,   // the document ended well
        Landed,  // the reader stands at `landing`, right after a child of the root
        Failed,  // `error` says why
        Stopped  // `cancel` was set
    };
    // Reads on until the document ends or, when `landing` is not 0, the reader stands
    // at that offset right after a child element of the root closed. Having passed
    // it elsewhere, it reads on to the end. An atomic `cancel`, when given, is
    // looked at after each child of the root.
    Outcome Read(size_t landing, const std::atomic<bool>* cancel);

    std::vector<Sprite> sprites;
    std::string error;
    int firstKind = -1;  // of the first sprite element: 1 <SubTexture>, 0 <sprite>

private:
    bool SpriteElement(bool starling);

    XmlPull& m_xml;
    std::string_view m_document;
};

Part::Outcome Part::Read(size_t landing, const std::atomic<bool>* cancel)
{
    for (;;) {
        switch (m_xml.Next()) {
            case XmlPull::StartElement:
                if (m_xml.Depth() == 2) {
                    const std::string_view n = m_xml.Name();
                    if ((n == "SubTexture" || n == "sprite") && !SpriteElement(n == "SubTexture"))
                        return Failed;
                }
                break;
            case XmlPull::EndElement:
                if (m_xml.Depth() == 1) {
                    if (landing && m_xml.Offset() >= landing) {
                        if (m_xml.Offset() == landing) return Landed;
                        landing = 0;
                    }
                    if (cancel && cancel->load(std::memory_order_relaxed)) return Stopped;
                }
                break;
            case XmlPull::Characters:
                break;
            case XmlPull::EndDocument:
                return Ended;
            case XmlPull::Error:
                error = m_xml.ErrorMessage();
                return Failed;
        }
    }
}

bool Part::SpriteElement(bool starling)
{
    if (firstKind < 0) firstKind = starling ? 1 : 0;
    Sprite& s = sprites.emplace_back();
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
                error = m_xml.Where() + ": a sprite name longer than 4096 bytes";
                return false;
            }
            s.name.assign(value.data(), value.size());
        } else if (a == kRotated) {
            rotated = starling ? value == "true" || value == "1" : value == "y" || value == "true";
        } else if (!IntOf(value, number[a], m_document)) {
            error = m_xml.Where() + ": " + std::string(name.substr(0, 40)) + "=\"" +
                    std::string(value.substr(0, 40)) + "\" is not a number";
            return false;
        }
    }
    if (m_xml.ErrorKind() != XmlPull::None) {
        error = m_xml.ErrorMessage();
        return false;
    }
    const int x = number[kX], y = number[kY], w = number[kW], h = number[kH];
    const int left = number[kLeft], top = number[kTop];
    constexpr unsigned kNeeded = Bit(kName) | Bit(kX) | Bit(kY) | Bit(kW) | Bit(kH);
    if ((have & kNeeded) != kNeeded) {
        error = m_xml.Where() + (starling ? ": <SubTexture> without name, x, y, width or height"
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

// Below this size an atlas is read in one part: a second thread would cost more
// than it saves.
constexpr size_t kPartedBytes = size_t(256) << 10;

// Where a second reader may start on the atlas: right after the "/>" of an element
// that is followed, on the next line, by the next start tag, the first such place
// from the middle on; 0 for none. Whether it truly is the end of a child of the
// root (and not inside a comment, say) the first reader finds out as it gets there.
size_t SecondPartAt(std::string_view text)
{
    const size_t size = text.size();
    for (size_t at = text.find("/>", size / 2); at != std::string_view::npos; at = text.find("/>", at + 2)) {
        if (at - size / 2 > (size_t(64) << 10)) break;  // no such layout
        size_t p = at + 2;
        if (p < size && text[p] == '\r') ++p;
        if (p == size || text[p] != '\n') continue;
        while (++p < size && (text[p] == ' ' || text[p] == '\t')) {}
        if (size - p >= 2 && text[p] == '<' && text[p + 1] != '/' && text[p + 1] != '!' && text[p + 1] != '?')
            return at + 2;
    }
    return 0;
}

class Reader {
public:
    Reader(const char* bytes, size_t size) : m_xml(bytes, size)
    {
        m_xml.SkipWhitespaceBetweenElements(true);
    }

    FormatRead Run();

private:
    bool Root();
    FormatRead Refuse(std::string reason)
    {
        FormatRead r;
        r.status = FormatRead::Refused;
        r.reason = std::move(reason);
        return r;
    }
    // Reads `first` on to the end, a second part on another thread where the atlas
    // is large: false (`first.error` says why) when either fails.
    bool ReadParts(Part& first);

    XmlPull m_xml;
    FormatRead m_result;
    std::string m_error;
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
    Part first(m_xml);
    // Room for the sprites an atlas of this size holds as packers write it (an
    // element with its frame attributes takes over 100 bytes); a denser file grows
    // the list.
    first.sprites.reserve(std::min(m_xml.InputBytes() / 100, size_t(1) << 20));
    if (!ReadParts(first)) return Refuse(first.error);
    if (first.firstKind == 0) d.reader = DescriptorReader::XmlGeneric;
    d.sprites = std::move(first.sprites);
    m_result.status = FormatRead::Read;
    return std::move(m_result);
}

bool Reader::ReadParts(Part& first)
{
    const std::string_view text = m_xml.Input();
    const size_t split =
        text.size() >= kPartedBytes && m_xml.CanResume() && std::thread::hardware_concurrency() > 1
            ? SecondPartAt(text)
            : 0;
    if (split <= m_xml.Offset()) return first.Read(0, nullptr) == Part::Ended;
    XmlPull resumed = m_xml.ResumedAt(split);
    Part second(resumed);
    second.sprites.reserve(std::min((text.size() - split) / 100, size_t(1) << 20));
    Part::Outcome outcome = Part::Failed, secondOutcome = Part::Failed;
    const TwoParts run = RunInTwoParts(
        [&] {
            outcome = first.Read(split, nullptr);
            return outcome == Part::Landed;
        },
        [&](const std::atomic<bool>& cancel) {
            try {
                secondOutcome = second.Read(0, &cancel);
            } catch (const std::exception&) {
                second.error = "out of memory";
                secondOutcome = Part::Failed;
            }
        });
    if (run == TwoParts::NoThread) return first.Read(0, nullptr) == Part::Ended;  // one part
    if (run == TwoParts::SecondNotNeeded) return outcome == Part::Ended;
    if (secondOutcome != Part::Ended) {
        first.error = std::move(second.error);
        return false;
    }
    if (first.firstKind < 0) first.firstKind = second.firstKind;
    first.sprites.insert(first.sprites.end(), std::make_move_iterator(second.sprites.begin()),
                         std::make_move_iterator(second.sprites.end()));
    return true;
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
            if (!IntOf(value, v, m_xml.Input())) {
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
