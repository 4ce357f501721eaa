#include "plist/xmlpull.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "framework/core/lowestbit.h"
#include "framework/core/utf8.h"

namespace {

using Byte = unsigned char;

// Classes of bytes in character data. Plain bytes (0) need no look.
enum : Byte { kPlain, kLt, kAmp, kCr, kHigh, kBracket, kBad };

struct TextClasses {
    Byte c[256];
    constexpr TextClasses() : c()
    {
        for (int i = 0; i < 256; ++i) c[i] = i < 0x20 ? kBad : i >= 0x80 ? kHigh : kPlain;
        c['\t'] = c['\n'] = kPlain;
        c['\r'] = kCr;
        c['<'] = kLt;
        c['&'] = kAmp;
        c[']'] = kBracket;
    }
};
constexpr TextClasses kText;

// Classes of bytes in an attribute value. Plain bytes (0) need no look; a value
// with white space or a reference is decoded when it is asked for.
enum : Byte { kAttrPlain, kAttrQuote, kAttrWhite, kAttrLt, kAttrAmp, kAttrHigh, kAttrBad };

struct AttributeClasses {
    Byte c[256];
    constexpr AttributeClasses() : c()
    {
        for (int i = 0; i < 256; ++i) c[i] = i < 0x20 ? kAttrBad : i >= 0x80 ? kAttrHigh : kAttrPlain;
        c['\t'] = c['\n'] = c['\r'] = kAttrWhite;
        c['"'] = c['\''] = kAttrQuote;
        c['<'] = kAttrLt;
        c['&'] = kAttrAmp;
    }
};
constexpr AttributeClasses kAttrText;

// Bytes of XML names, as bits: may start a name, may stand in one, begins a
// multi-byte character.
enum : Byte { kNameStart = 1, kNameChar = 2, kNameHigh = 4 };

struct NameClasses {
    Byte c[256];
    constexpr NameClasses() : c()
    {
        for (int i = 0; i < 256; ++i) {
            const bool letter = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || i == '_' || i == ':';
            const bool more = (i >= '0' && i <= '9') || i == '-' || i == '.';
            c[i] = i >= 0x80 ? kNameHigh : letter ? kNameStart | kNameChar : more ? kNameChar : 0;
        }
    }
};
constexpr NameClasses kName;

// The first byte at or after p that is not plain character data (kText), or end.
// Sixteen bytes at a time where SSE2 is there.
inline const Byte* SkipPlain(const Byte* p, const Byte* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n');
    const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), bracket = _mm_set1_epi8(']');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Below 0x20 as signed bytes: the control characters and every byte >= 0x80;
        // tab and line feed are plain.
        __m128i stop = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                        _mm_cmplt_epi8(v, space));
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                               _mm_cmpeq_epi8(v, bracket)));
        const unsigned mask = unsigned(_mm_movemask_epi8(stop));
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
#endif
    while (p < end && kText.c[*p] == kPlain) ++p;
    return p;
}

inline bool IsSpace(Byte c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first byte at or after p that is not white space, or end. Sixteen bytes at
// a time where SSE2 is there: the indentation between two tags is mostly one step.
inline const Byte* SkipSpace(const Byte* p, const Byte* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i white = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        const unsigned mask = ~unsigned(_mm_movemask_epi8(white)) & 0xFFFFu;
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
#endif
    while (p < end && IsSpace(*p)) ++p;
    return p;
}

// The first byte at or after p that is no ASCII name character (kNameChar), or end.
// Sixteen bytes at a time where SSE2 is there; the last bytes by the table.
inline const Byte* SkipNameChars(const Byte* p, const Byte* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    // A byte lies in [lo, lo + n] when its distance from lo (modulo 256), less n
    // without going below 0, is 0. OR-ing in 0x20 folds capitals onto small letters
    // and no other byte onto them.
    const __m128i a = _mm_set1_epi8('a'), letters = _mm_set1_epi8('z' - 'a'), fold = _mm_set1_epi8(0x20);
    const __m128i dash = _mm_set1_epi8('-'), punct = _mm_set1_epi8(':' - '-');  // - . / 0-9 :
    const __m128i slash = _mm_set1_epi8('/'), underscore = _mm_set1_epi8('_'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i letter =
            _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(_mm_or_si128(v, fold), a), letters), zero);
        const __m128i other = _mm_andnot_si128(
            _mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, dash), punct), zero));
        const __m128i name = _mm_or_si128(_mm_or_si128(letter, other), _mm_cmpeq_epi8(v, underscore));
        const unsigned mask = ~unsigned(_mm_movemask_epi8(name)) & 0xFFFFu;
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
#endif
    while (p < end && (kName.c[*p] & kNameChar)) ++p;
    return p;
}

// The first byte at or after p that is not plain in an attribute value (kAttrText),
// or end. Sixteen bytes at a time where SSE2 is there.
inline const Byte* SkipAttributePlain(const Byte* p, const Byte* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    // Both quotes stop it, as they stop the table: the comparisons with constants
    // are made ready once for all the values of a tag.
    const __m128i quote = _mm_set1_epi8('"'), apostrophe = _mm_set1_epi8('\''), amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<'), space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Below 0x20 as signed bytes: the control characters (tab, line feed and CR
        // among them) and every byte >= 0x80.
        const __m128i quotes = _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe));
        const __m128i stop = _mm_or_si128(_mm_or_si128(quotes, _mm_cmpeq_epi8(v, amp)),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmplt_epi8(v, space)));
        const unsigned mask = unsigned(_mm_movemask_epi8(stop));
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
#endif
    while (p < end && kAttrText.c[*p] == kAttrPlain) ++p;
    return p;
}

inline bool StartsWith(const Byte* p, const Byte* end, const char* text)
{
    const size_t n = std::strlen(text);
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// The first occurrence of `text` in [p, end), or end.
const Byte* Find(const Byte* p, const Byte* end, const char* text)
{
    const std::string_view hay(reinterpret_cast<const char*>(p), size_t(end - p));
    const size_t at = hay.find(text);
    return at == std::string_view::npos ? end : p + at;
}

// Characters XML allows (its Char production).
inline bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the valid UTF-8 sequence of an allowed character at p (a byte >= 0x80),
// or 0.
size_t Utf8Length(const Byte* p, const Byte* end)
{
    const Byte c = p[0];
    const size_t avail = size_t(end - p);
    auto cont = [&](size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
    if (c < 0xC2) return 0;
    if (c < 0xE0) return cont(1) ? 2 : 0;
    if (c < 0xF0) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;                  // a surrogate
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
        return 3;
    }
    if (c < 0xF5) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

enum class Ref { Ok, Unterminated, Unknown, BadChar };

// Reads the reference at p ('&') up to its ';'. `after` is past the ';' when Ok,
// else past what was looked at.
Ref ParseReference(const Byte* p, const Byte* end, uint32_t& code, const Byte*& after)
{
    const Byte* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        const bool hex = q < end && *q == 'x';
        if (hex) ++q;
        uint32_t value = 0;
        const Byte* digits = q;
        for (; q < end; ++q) {
            int d;
            if (*q >= '0' && *q <= '9')
                d = *q - '0';
            else if (hex && *q >= 'a' && *q <= 'f')
                d = *q - 'a' + 10;
            else if (hex && *q >= 'A' && *q <= 'F')
                d = *q - 'A' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + uint32_t(d);
            if (value > 0x10FFFF) value = 0x110000;  // stays out of range whatever follows
        }
        after = q;
        if (q == end || *q != ';') return Ref::Unterminated;
        after = q + 1;
        if (q == digits || !IsXmlChar(value)) return Ref::BadChar;
        code = value;
        return Ref::Ok;
    }
    const Byte* name = q;
    while (q < end && q - name <= 8 && *q != ';') ++q;
    after = q;
    if (q == end || *q != ';') return Ref::Unterminated;
    after = q + 1;
    const std::string_view n(reinterpret_cast<const char*>(name), size_t(q - name));
    if (n == "amp")
        code = '&';
    else if (n == "lt")
        code = '<';
    else if (n == "gt")
        code = '>';
    else if (n == "quot")
        code = '"';
    else if (n == "apos")
        code = '\'';
    else
        return Ref::Unknown;
    return Ref::Ok;
}

// UTF-16 with its byte-order mark (the first two bytes) to UTF-8, strictly.
bool Utf16ToUtf8(const Byte* p, size_t size, bool bigEndian, std::string& out, std::string& error)
{
    if (size % 2 != 0) {
        error = "byte " + std::to_string(size - 1) + ": UTF-16 text ends in half a character";
        return false;
    }
    out.reserve(size / 2 + 16);
    auto unit = [&](size_t i) {
        return bigEndian ? uint32_t(p[i] << 8 | p[i + 1]) : uint32_t(p[i + 1] << 8 | p[i]);
    };
    for (size_t i = 2; i < size; i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = i + 2 < size ? unit(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                error = "byte " + std::to_string(i) + ": unpaired UTF-16 surrogate";
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            error = "byte " + std::to_string(i) + ": unpaired UTF-16 surrogate";
            return false;
        }
        AppendUtf8(out, c);
    }
    return true;
}

}  // namespace

XmlPull::XmlPull(const char* bytes, size_t size)
{
    const Byte* b = reinterpret_cast<const Byte*>(bytes);
    if (!b) size = 0;
    m_begin = m_p = m_end = b;
    if (size > kMaxInputBytes) {
        m_failure = Refused;
        m_message = "the file is larger than 1 GiB";
        m_done = true;
        return;
    }
    const bool le = size >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool be = size >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    if (le || be) {
        try {
            std::string error;
            if (!Utf16ToUtf8(b, size, be, m_converted, error)) {
                m_failure = Malformed;
                m_message = error;
                m_done = true;
                return;
            }
        } catch (const std::exception&) {
            m_failure = Refused;
            m_message = "out of memory";
            m_done = true;
            return;
        }
        b = reinterpret_cast<const Byte*>(m_converted.data());
        size = m_converted.size();
    } else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        b += 3;
        size -= 3;
    }
    m_begin = m_p = m_eventAt = b;
    m_end = b + size;
}

XmlPull::Event XmlPull::OutOfMemory()
{
    m_message.clear();
    return Fail(Refused, nullptr, "out of memory");
}

XmlPull XmlPull::ResumedAt(size_t at) const
{
    XmlPull r(*this);
    r.m_p = r.m_eventAt = m_begin + (at < InputBytes() ? at : InputBytes());
    r.m_last = EndElement;
    r.m_name = std::string_view();
    r.m_text = std::string_view();
    r.m_attr = r.m_attrEnd = r.m_p;
    r.m_keptCount = r.m_keptNext = 0;
    return r;
}

std::string XmlPull::Where() const
{
    return "line " + std::to_string(LineAt(m_eventAt));
}

// Failures are rare: their messages are made out of line, so that the reading
// functions that may fail stay small where they do not.
#if defined(__GNUC__)
#define XMLPULL_COLD __attribute__((cold, noinline))
#elif defined(_MSC_VER)
#define XMLPULL_COLD __declspec(noinline)
#else
#define XMLPULL_COLD
#endif

XMLPULL_COLD XmlPull::Event XmlPull::Fail(Failure failure, const Byte* at, const char* what)
{
    return Fail(failure, at, std::string(what));
}

XMLPULL_COLD XmlPull::Event XmlPull::FailUnclosed()
{
    const Open& top = m_open[m_depth - 1];
    return Fail(Malformed, top.at, "unclosed <" + Quote(top.name, top.length) + ">");
}

XMLPULL_COLD XmlPull::Event XmlPull::Fail(Failure failure, const Byte* at, const std::string& what)
{
    m_failure = failure;
    m_done = true;
    m_message = at ? "line " + std::to_string(LineAt(at)) + ": " + what : what;
    return Error;
}

size_t XmlPull::LineAt(const Byte* at) const
{
    if (at < m_begin || at > m_end) return 0;
    size_t line = 1;
    for (const Byte* p = m_begin; p < at; ++p) {
        if (*p == '\n')
            ++line;
        else if (*p == '\r' && (p + 1 == m_end || p[1] != '\n'))
            ++line;
    }
    return line;
}

std::string XmlPull::Quote(const Byte* from, size_t length) const
{
    std::string out;
    const size_t shown = length > 40 ? 40 : length;
    for (size_t i = 0; i < shown; ++i) out += from[i] >= 0x20 && from[i] < 0x7F ? char(from[i]) : '?';
    if (shown < length) out += "...";
    return out;
}

inline XmlPull::Event XmlPull::EndTag()
{
    // The usual end tag: the open element's name and '>' right after it.
    const Open& open = m_open[m_depth - 1];
    const Byte* const p = m_p + 2;
    if (size_t(m_end - p) > open.length && p[open.length] == '>') {
        size_t i = 0;
        while (i < open.length && p[i] == open.name[i]) ++i;
        if (i == open.length) {
            --m_depth;
            m_name = std::string_view(reinterpret_cast<const char*>(open.name), open.length);
            m_p = p + open.length + 1;
            return EndElement;
        }
    }
    return EndTagInFull();
}

inline XmlPull::Event XmlPull::CharData()
{
    // The usual text: plain bytes from a start tag to an end tag. It is given as it
    // stands; CharDataInFull would come to the same.
    const Byte* const p = SkipPlain(m_p, m_end);
    if (p != m_p && m_end - p >= 2 && *p == '<' && p[1] == '/' && (!m_skipSpace || m_last != EndElement)) {
        m_text = std::string_view(reinterpret_cast<const char*>(m_p), size_t(p - m_p));
        m_p = p;
        return Characters;
    }
    return CharDataInFull();
}

XmlPull::Event XmlPull::Step()
{
    for (;;) {
        if (m_pendingEnd) {
            m_pendingEnd = false;
            --m_depth;
            m_name =
                std::string_view(reinterpret_cast<const char*>(m_open[m_depth].name), m_open[m_depth].length);
            return EndElement;
        }
        if (m_depth == 0) {
            if (!SkipOutside()) return Error;
            m_eventAt = m_p;
            if (m_p == m_end) {
                if (!m_rootSeen) return Fail(Malformed, m_p, "no root element");
                m_done = true;
                return EndDocument;
            }
            if (m_p + 1 < m_end && m_p[1] == '/') return Fail(Malformed, m_p, "end tag without a start tag");
            if (m_rootSeen) return Fail(Malformed, m_p, "a second root element");
            m_rootSeen = true;
            m_doctypeAllowed = false;
            return StartTag();
        }
        m_eventAt = m_p;
        if (m_p == m_end) return FailUnclosed();
        if (*m_p != '<' && m_skipSpace) {
            // The usual run between two tags: white space alone, which CharData would
            // read and then leave out (see there). Left out here without a look at
            // each byte.
            const Byte* const q = SkipSpace(m_p, m_end);
            if (q != m_p && m_end - q >= 2 && *q == '<' && q[1] != '!' && q[1] != '?' &&
                (m_last == EndElement || q[1] != '/')) {
                m_eventAt = m_p = q;  // the tag, read below
            }
        }
        if (*m_p == '<') {
            if (m_p + 1 == m_end) return Fail(Malformed, m_p, "unterminated tag");
            if (m_p[1] == '/') return EndTag();
            if (m_p[1] != '!' && m_p[1] != '?') return StartTag();
        }
        const Byte* const before = m_p;
        const Event e = CharData();
        if (e != EndDocument) return e;
        // EndDocument from CharData: a run without data (comments, processing
        // instructions), read on. Each round moves forward.
        if (m_p == before) return Fail(Malformed, m_p, "unexpected '<'");
    }
}

bool XmlPull::NextLeaf(std::string_view& name, std::string_view& text)
{
    if (m_pendingEnd || m_depth == 0 || m_depth == kMaxDepth || !m_skipSpace || m_done) return false;
    const Byte* p = SkipSpace(m_p, m_end);
    // '<', the name, and '>' or "/>": within the input, as the bound of the name is.
    if (m_end - p < 3 + ptrdiff_t(kMaxLeafName) || *p != '<' || !(kName.c[p[1]] & kNameStart)) return false;
    const Byte* const n = p + 1;
    const Byte* q = n + 1;
    const Byte* const most = n + kMaxLeafName;
    while (q < most && (kName.c[*q] & kNameChar)) ++q;
    const size_t length = size_t(q - n);
    const Byte* at;    // where the element's end is: its end tag, or the tag itself
    const Byte* next;  // past the element
    const Byte* from = nullptr;
    size_t bytes = 0;
    if (*q == '/') {
        if (q[1] != '>') return false;
        at = p;
        next = q + 2;
    } else {
        if (*q != '>') return false;
        from = q + 1;
        const Byte* const to = SkipPlain(from, m_end);
        if (size_t(to - from) > kMaxNameBytes || size_t(m_end - to) < length + 3 || *to != '<' ||
            to[1] != '/' || to[2 + length] != '>')
            return false;
        for (size_t i = 0; i < length; ++i)  // a short name: a loop, not a call
            if (to[2 + i] != n[i]) return false;
        at = to;
        next = to + 3 + length;
        bytes = size_t(to - from);
    }
    // Set from locals: a member written and read back at once would wait on the store.
    const std::string_view leafName(reinterpret_cast<const char*>(n), length);
    const std::string_view leafText(reinterpret_cast<const char*>(from), bytes);
    m_eventAt = at;
    m_p = next;
    m_attr = m_attrEnd = nullptr;
    m_keptCount = m_keptNext = 0;
    m_name = leafName;
    m_text = leafText;
    m_last = EndElement;
    name = leafName;
    text = leafText;
    return true;
}

bool XmlPull::NextAttributeInFull(std::string_view& name, std::string_view& value)
{
    if (m_keptNext < m_keptCount) {
        const KeptAttribute& a = m_kept[m_keptNext++];
        name = std::string_view(reinterpret_cast<const char*>(a.name), a.nameLength);
        if (a.plain) {
            value = std::string_view(reinterpret_cast<const char*>(a.value), a.valueLength);
            return true;
        }
        return DecodedAttribute(a.value, a.value + a.valueLength, value);
    }
    // Past the kept ones. The start tag was checked as it was read: each attribute is
    // a name, '=' and a quoted value with well-formed references, and the tag ends in
    // '>' or "/>".
    const Byte* p = m_attr;
    while (p < m_attrEnd && IsSpace(*p)) ++p;
    if (p >= m_attrEnd || *p == '>' || *p == '/') {
        m_attr = m_attrEnd;
        return false;
    }
    const Byte* const nameAt = p;
    while (!IsSpace(*p) && *p != '=') ++p;
    name = std::string_view(reinterpret_cast<const char*>(nameAt), size_t(p - nameAt));
    while (*p != '"' && *p != '\'') ++p;  // past white space and '='
    const Byte quote = *p++;
    const Byte* const from = p;
    bool plain = true;
    while (*p != quote) {
        plain = plain && *p != '&' && *p != '\t' && *p != '\n' && *p != '\r';
        ++p;
    }
    m_attr = p + 1;
    if (plain) {
        value = std::string_view(reinterpret_cast<const char*>(from), size_t(p - from));
        return true;
    }
    return DecodedAttribute(from, p, value);
}

bool XmlPull::DecodedAttribute(const Byte* from, const Byte* to, std::string_view& value)
{
    try {
        m_attrValue.clear();
        m_attrValue.reserve(size_t(to - from));
    } catch (const std::exception&) {
        // Memory ran out: reading stops, as for any event.
        m_attr = m_attrEnd;
        m_keptNext = m_keptCount;
        OutOfMemory();
        return false;
    }
    for (const Byte* q = from; q < to;) {
        if (*q == '&') {
            uint32_t code = 0;
            const Byte* after = q + 1;
            ParseReference(q, to, code, after);  // checked while scanning
            AppendUtf8(m_attrValue, code);
            q = after;
        } else if (*q == '\r' || *q == '\n' || *q == '\t') {
            m_attrValue += ' ';
            q += *q == '\r' && q + 1 < to && q[1] == '\n' ? 2 : 1;
        } else {
            m_attrValue += char(*q++);
        }
    }
    value = m_attrValue;
    return true;
}

bool XmlPull::SkipOutside()
{
    const Byte* p = m_p;
    for (;;) {
        while (p < m_end && IsSpace(*p)) ++p;
        if (p == m_end) break;
        if (*p != '<') {
            Fail(Malformed, p, "text outside the root element");
            return false;
        }
        if (StartsWith(p, m_end, "<?")) {
            if (!SkipProcessingInstruction(p)) return false;
        } else if (StartsWith(p, m_end, "<!--")) {
            if (!SkipComment(p)) return false;
        } else if (StartsWith(p, m_end, "<!DOCTYPE")) {
            if (!m_doctypeAllowed) {
                Fail(Malformed, p, "a DOCTYPE after the root element or a second one");
                return false;
            }
            m_doctypeAllowed = false;
            if (!SkipDoctype(p)) return false;
        } else if (StartsWith(p, m_end, "<!")) {
            Fail(Malformed, p, "unexpected '<!' outside the root element");
            return false;
        } else {
            break;
        }
    }
    m_p = p;
    return true;
}

inline bool XmlPull::ScanName(const Byte*& p, const char* what)
{
    // The usual name: ASCII name characters only, well within the bound.
    const Byte* const end = m_end;
    if (p < end && (kName.c[*p] & kNameStart)) {
        const Byte* const q = SkipNameChars(p + 1, end);
        if ((q == end || *q < 0x80) && size_t(q - p) <= kMaxNameBytes) {  // no multi-byte character next
            p = q;
            return true;
        }
    }
    return ScanNameInFull(p, what);
}

bool XmlPull::ScanNameInFull(const Byte*& p, const char* what)
{
    const Byte* start = p;
    if (p == m_end || !(kName.c[*p] & (kNameStart | kNameHigh))) {
        Fail(Malformed, start, std::string("expected an ") + what);
        return false;
    }
    for (;;) {
        while (p < m_end && (kName.c[*p] & kNameChar)) ++p;
        if (p < m_end && (kName.c[*p] & kNameHigh)) {
            if (!ScanUtf8(p)) return false;
            continue;
        }
        break;
    }
    if (size_t(p - start) > kMaxNameBytes) {
        Fail(Refused, start, std::string(what) + " longer than 4096 bytes");
        return false;
    }
    return true;
}

bool XmlPull::ScanUtf8(const Byte*& p)
{
    const size_t n = Utf8Length(p, m_end);
    if (n == 0) {
        Fail(Malformed, p, "invalid UTF-8 or a character XML does not allow");
        return false;
    }
    p += n;
    return true;
}

bool XmlPull::ScanReference(const Byte*& p, uint32_t& code)
{
    const Byte* after = p;
    switch (ParseReference(p, m_end, code, after)) {
        case Ref::Ok:
            p = after;
            return true;
        case Ref::Unterminated:
            Fail(Malformed, p, "'&' that starts no reference");
            return false;
        case Ref::Unknown:
            Fail(Malformed, p, "unknown entity " + Quote(p, size_t(after - p)));
            return false;
        case Ref::BadChar:
            Fail(Malformed, p, "invalid character reference " + Quote(p, size_t(after - p)));
            return false;
    }
    return false;
}

bool XmlPull::ScanAttributes(const Byte*& at, bool& empty)
{
    // The scan runs on copies of the position, of the end and of what NextAttribute
    // needs of the kept attributes, kept in registers: stepping `at` itself, the
    // compiler would store it and reload the end at every byte, as `at` might be
    // m_end. The copies are written back as the scan ends, well or not.
    const Byte* p = at;
    const Byte* const end = m_end;
    size_t kept = 0;             // m_keptCount, which StartTag set to 0
    const Byte* afterKept = at;  // m_attr: past the last kept attribute
    auto finish = [&](bool ok) {
        m_keptCount = kept;
        m_attr = afterKept;
        return ok;
    };
    for (;;) {
        const Byte* before = p;
        if (p < end && *p == ' ') ++p;  // the usual single space, then any more
        while (p < end && IsSpace(*p)) ++p;
        const bool spaced = p != before;
        if (p == end) {
            Fail(Malformed, m_eventAt, "unterminated tag");
            return finish(false);
        }
        if (*p == '>') {
            at = p + 1;
            empty = false;
            return finish(true);
        }
        if (*p == '/') {
            if (p + 1 < end && p[1] == '>') {
                at = p + 2;
                empty = true;
                return finish(true);
            }
            Fail(Malformed, p, "expected '>' after '/'");
            return finish(false);
        }
        if (!spaced) {
            Fail(Malformed, p, "expected white space before an attribute");
            return finish(false);
        }
        // The calls that move a position get a copy: were p's address taken, every
        // step of the loops below would store it.
        const Byte* const name = p;
        const Byte* moved = p;
        if (!ScanName(moved, "attribute name")) return finish(false);
        p = moved;
        const Byte* const nameEnd = p;
        Byte quote;
        if (end - p >= 2 && *p == '=' && (p[1] == '"' || p[1] == '\'')) {
            quote = p[1];  // the usual name="
            p += 2;
        } else {
            while (p < end && IsSpace(*p)) ++p;
            if (p == end || *p != '=') {
                Fail(Malformed, p, "expected '=' after an attribute name");
                return finish(false);
            }
            ++p;
            while (p < end && IsSpace(*p)) ++p;
            if (p == end || (*p != '"' && *p != '\'')) {
                Fail(Malformed, p, "expected a quoted attribute value");
                return finish(false);
            }
            quote = *p++;
        }
        const Byte* const value = p;
        bool plain = true;
        for (;;) {
            p = SkipAttributePlain(p, end);
            if (p == end || *p == quote) break;
            const Byte k = kAttrText.c[*p];
            if (k == kAttrQuote) {
                ++p;  // the other quote
            } else if (k == kAttrWhite) {
                plain = false;
                ++p;
            } else if (k == kAttrAmp) {
                plain = false;
                uint32_t code;
                moved = p;
                if (!ScanReference(moved, code)) return finish(false);
                p = moved;
            } else if (k == kAttrHigh) {
                moved = p;
                if (!ScanUtf8(moved)) return finish(false);
                p = moved;
            } else if (k == kAttrLt) {
                Fail(Malformed, p, "'<' in an attribute value");
                return finish(false);
            } else {
                Fail(Malformed, p, "a control character XML does not allow");
                return finish(false);
            }
        }
        if (p == end) {
            Fail(Malformed, m_eventAt, "unterminated attribute value");
            return finish(false);
        }
        // Kept for NextAttribute while there is room; past them it reads the text.
        // A value's length fits: the input (as UTF-8) is well below 4 GiB.
        static_assert(kMaxInputBytes / 2 * 3 <= UINT32_MAX, "the length of a value fits in 32 bits");
        if (kept < kKeptAttributes) {
            m_kept[kept++] = KeptAttribute{name, value, uint32_t(nameEnd - name), uint32_t(p - value), plain};
            afterKept = p + 1;
        }
        ++p;
    }
}

XmlPull::Event XmlPull::StartTag()
{
    const Byte* p = m_p + 1;
    if (!ScanName(p, "element name")) return Error;
    const Byte* name = m_p + 1;
    const size_t length = size_t(p - name);
    if (m_depth == kMaxDepth) return Fail(Refused, m_p, "elements nested deeper than 64 levels");
    bool empty = false;
    m_attr = p;
    m_keptCount = m_keptNext = 0;
    if (p < m_end && *p == '>')
        ++p;
    else if (!ScanAttributes(p, empty))
        return Error;
    m_attrEnd = p;
    m_open[m_depth++] = Open{name, length, m_p};
    m_name = std::string_view(reinterpret_cast<const char*>(name), length);
    m_p = p;
    m_pendingEnd = empty;
    return StartElement;
}

XmlPull::Event XmlPull::EndTagInFull()
{
    const Byte* p = m_p + 2;
    if (!ScanName(p, "element name")) return Error;
    const Byte* name = m_p + 2;
    const size_t length = size_t(p - name);
    while (p < m_end && IsSpace(*p)) ++p;
    if (p == m_end || *p != '>') return Fail(Malformed, m_p, "unterminated end tag");
    const Open& top = m_open[m_depth - 1];
    if (length != top.length || std::memcmp(name, top.name, length) != 0)
        return Fail(Malformed, m_p,
                    "</" + Quote(name, length) + "> does not close <" + Quote(top.name, top.length) +
                        "> of line " + std::to_string(LineAt(top.at)));
    --m_depth;
    m_name = std::string_view(reinterpret_cast<const char*>(name), length);
    m_p = p + 1;
    return EndElement;
}

bool XmlPull::SkipComment(const Byte*& p)
{
    const Byte* close = Find(p + 4, m_end, "-->");
    if (close == m_end) {
        Fail(Malformed, p, "unterminated comment");
        return false;
    }
    p = close + 3;
    return true;
}

bool XmlPull::SkipProcessingInstruction(const Byte*& p)
{
    const Byte* close = Find(p + 2, m_end, "?>");
    if (close == m_end) {
        Fail(Malformed, p, "unterminated processing instruction");
        return false;
    }
    p = close + 2;
    return true;
}

bool XmlPull::SkipDoctype(const Byte*& p)
{
    const Byte* q = p + 9;
    Byte quote = 0;
    bool subset = false;
    while (q < m_end) {
        const Byte c = *q;
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            subset = true;
        } else if (c == ']') {
            subset = false;
        } else if (subset && StartsWith(q, m_end, "<!--")) {
            const Byte* close = Find(q + 4, m_end, "-->");
            if (close == m_end) break;
            q = close + 3;
            continue;
        } else if (c == '>' && !subset) {
            p = q + 1;
            return true;
        }
        ++q;
    }
    Fail(Malformed, p, "unterminated DOCTYPE");
    return false;
}

bool XmlPull::ScanCdata(const Byte*& p)
{
    const Byte* q = p + 9;
    for (;;) {
        while (q < m_end && *q != ']' && kText.c[*q] != kBad && *q < 0x80) ++q;
        if (q == m_end) {
            Fail(Malformed, p, "unterminated CDATA section");
            return false;
        }
        if (*q == ']') {
            if (StartsWith(q, m_end, "]]>")) break;
            ++q;
        } else if (*q >= 0x80) {
            if (!ScanUtf8(q)) return false;
        } else {
            Fail(Malformed, q, "a control character XML does not allow");
            return false;
        }
    }
    p = q + 3;
    return true;
}

XmlPull::Event XmlPull::CharDataInFull()
{
    const Byte* const start = m_p;
    const Byte* p = start;
    bool special = false;  // references, carriage returns, CDATA, comments or processing instructions
    bool cdata = false;
    size_t skipped = 0;  // bytes of comments and processing instructions
    for (;;) {
        p = SkipPlain(p, m_end);
        if (p == m_end) break;
        if (*p == '<' && p + 1 < m_end && p[1] != '!' && p[1] != '?') break;  // a tag: the usual end
        bool stop = false;
        switch (kText.c[*p]) {
            case kLt:
                if (StartsWith(p, m_end, "<!--")) {
                    const Byte* from = p;
                    if (!SkipComment(p)) return Error;
                    skipped += size_t(p - from);
                    special = true;
                } else if (StartsWith(p, m_end, "<![CDATA[")) {
                    if (!ScanCdata(p)) return Error;
                    special = cdata = true;
                } else if (p + 1 < m_end && p[1] == '?') {
                    const Byte* from = p;
                    if (!SkipProcessingInstruction(p)) return Error;
                    skipped += size_t(p - from);
                    special = true;
                } else if (p + 1 < m_end && p[1] == '!') {
                    return Fail(Malformed, p, "unexpected '<!' in an element");
                } else {
                    stop = true;
                }
                break;
            case kAmp: {
                uint32_t code;
                if (!ScanReference(p, code)) return Error;
                special = true;
                break;
            }
            case kCr:
                special = true;
                ++p;
                break;
            case kHigh:
                if (!ScanUtf8(p)) return Error;
                break;
            case kBracket:
                if (StartsWith(p, m_end, "]]>")) return Fail(Malformed, p, "']]>' in text");
                ++p;
                break;
            default:
                return Fail(Malformed, p, "a control character XML does not allow");
        }
        if (stop) break;
    }
    m_p = p;
    // A run of nothing but comments and processing instructions is no Characters event, and
    // leaves the last event's text alone.
    if (size_t(p - start) == skipped && !cdata) return EndDocument;
    // White space beside an element, when asked to leave it out.
    if (m_skipSpace && !cdata && (m_last == EndElement || (p + 1 < m_end && p[1] != '/'))) {
        const Byte* q = start;
        while (q < p) {
            if (IsSpace(*q))
                ++q;
            else if (StartsWith(q, p, "<!--"))
                q = Find(q + 4, p, "-->") + 3;
            else if (StartsWith(q, p, "<?"))
                q = Find(q + 2, p, "?>") + 2;
            else
                break;
        }
        if (q == p) return EndDocument;
    }
    if (!special) {
        m_text = std::string_view(reinterpret_cast<const char*>(start), size_t(p - start));
        return Characters;
    }
    Decode(start, p);
    m_text = m_decoded;
    return Characters;
}

void XmlPull::Decode(const Byte* p, const Byte* to)
{
    m_decoded.clear();
    while (p < to) {
        const Byte* run = p;
        while (p < to && *p != '&' && *p != '\r' && *p != '<') ++p;
        m_decoded.append(reinterpret_cast<const char*>(run), size_t(p - run));
        if (p == to) break;
        if (*p == '&') {
            uint32_t code = 0;
            const Byte* after = p + 1;
            ParseReference(p, to, code, after);  // checked while scanning
            AppendUtf8(m_decoded, code);
            p = after;
        } else if (*p == '\r') {
            m_decoded += '\n';
            ++p;
            if (p < to && *p == '\n') ++p;
        } else if (StartsWith(p, to, "<![CDATA[")) {
            const Byte* close = Find(p + 9, to, "]]>");
            for (const Byte* q = p + 9; q < close; ++q) {
                if (*q != '\r') {
                    m_decoded += char(*q);
                } else {
                    m_decoded += '\n';
                    if (q + 1 < close && q[1] == '\n') ++q;
                }
            }
            p = close + 3;
        } else if (StartsWith(p, to, "<!--")) {
            p = Find(p + 4, to, "-->") + 3;
        } else {
            p = Find(p + 2, to, "?>") + 2;
        }
    }
}
