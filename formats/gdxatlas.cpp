#include "formats/gdxatlas.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "formats/textscan.h"
#include "formats/twoparts.h"

namespace {

using textscan::Trim;

enum class Key {
    Unknown,
    // page fields
    Format,
    Filter,
    Repeat,
    Pma,
    Scale,
    // a page field before the page's first region, a region field after it
    Size,
    // region fields
    Rotate,
    Xy,
    Orig,
    Offset,
    Bounds,
    Offsets,
    Index,
    Split,
    Pad,
};

Key KeyOf(std::string_view k)
{
    switch (k.size()) {
        case 2:
            return k == "xy" ? Key::Xy : Key::Unknown;
        case 3:
            return k == "pma" ? Key::Pma : k == "pad" ? Key::Pad : Key::Unknown;
        case 4:
            return k == "size" ? Key::Size : k == "orig" ? Key::Orig : Key::Unknown;
        case 5:
            return k == "index"   ? Key::Index
                   : k == "split" ? Key::Split
                   : k == "scale" ? Key::Scale
                                  : Key::Unknown;
        case 6:
            return k == "rotate"   ? Key::Rotate
                   : k == "offset" ? Key::Offset
                   : k == "format" ? Key::Format
                   : k == "filter" ? Key::Filter
                   : k == "repeat" ? Key::Repeat
                   : k == "bounds" ? Key::Bounds
                                   : Key::Unknown;
        case 7:
            return k == "offsets" ? Key::Offsets : Key::Unknown;
        default:
            return Key::Unknown;
    }
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> words)
{
    for (const std::string_view w : words)
        if (value == w) return true;
    return false;
}

// Whether a page field's value is one that libGDX's writers write.
bool PageValueKnown(Key key, std::string_view value)
{
    value = Trim(value);
    switch (key) {
        case Key::Format:
            return OneOf(value, {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"});
        case Key::Filter: {
            const size_t comma = value.find(',');
            const std::string_view first = Trim(value.substr(0, comma));
            const std::string_view second = comma == std::string_view::npos ? first : Trim(value.substr(comma + 1));
            for (const std::string_view f : {first, second})
                if (!OneOf(f, {"Nearest", "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest",
                               "MipMapNearestLinear", "MipMapLinearLinear"}))
                    return false;
            return true;
        }
        case Key::Repeat:
            return OneOf(value, {"none", "x", "y", "xy"});
        case Key::Pma:
            return OneOf(value, {"true", "false"});
        case Key::Scale: {
            int scale;
            return textscan::ParseInt(value, scale);
        }
        default:
            return false;
    }
}

// The region being read: its fields as the file gives them.
struct Region {
    std::string_view name;
    size_t line = 0;
    bool hasField = false;
    int x = 0, y = 0, w = 0, h = 0;
    int turn = 0;  // counter-clockwise degrees: 0, 90 or 270
    bool hasOrig = false;
    int origW = 0, origH = 0;
    bool hasOffset = false;
    int left = 0, bottom = 0;
    int index = -1;
};

constexpr size_t kMaxReserve = size_t(1) << 20;  // regions reserved at once, at most

// Writes the decimal digits of v (>= 0) at out, which has room for ten; returns
// their count.
size_t WriteInt(char* out, int v)
{
    char digits[10];
    size_t n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// Whether the text at p starts with `word`.
template <size_t N>
bool StartsWith(const char* p, const char* end, const char (&word)[N])
{
    return size_t(end - p) >= N - 1 && std::memcmp(p, word, N - 1) == 0;
}

int ClampToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// Below this size an atlas is read in one part: a second thread would cost more
// than it saves.
constexpr size_t kPartedBytes = size_t(256) << 10;

// Where a second reader may start on the atlas: the first line from the middle on
// that reads as a region's name (no blank before it, no ':' in it) and does not
// follow a blank line; 0 for none. Whether the first reader truly reads it as a
// region's name, it finds out as it gets there.
size_t SecondPartAt(std::string_view text)
{
    const size_t size = text.size();
    for (size_t at = text.find('\n', size / 2); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (at - size / 2 > (size_t(64) << 10)) break;  // no such layout
        const size_t from = at + 1;
        if (from == size || textscan::IsBlank(text[from]) || text[from] == '\n' || text[from] == '\r')
            continue;
        if (at == 0 || text[at - 1] == '\n' || (text[at - 1] == '\r' && at >= 2 && text[at - 2] == '\n'))
            continue;  // after a blank line: a page's name
        const size_t end = std::min(text.find('\n', from), size);
        if (text.substr(from, end - from).find(':') == std::string_view::npos) return from;
    }
    return 0;
}

// A usual region field's key with its colon, and the numbers its value holds
// ("rotate:" holds a word).
struct UsualKey {
    std::string_view text;
    Key key;
    int numbers;
};

// The first six in the order of the packers' layout of a region (see PackedRegion).
constexpr UsualKey kUsualKeys[] = {
    {"rotate:", Key::Rotate, 0}, {"xy:", Key::Xy, 2},         {"size:", Key::Size, 2},
    {"orig:", Key::Orig, 2},     {"offset:", Key::Offset, 2}, {"index:", Key::Index, 1},
    {"bounds:", Key::Bounds, 4}, {"offsets:", Key::Offsets, 4},
};

// Where a key of `length` bytes (with its colon) whose word is `word` stands in
// UsualKeyTable: its first letter plus its length picks one slot of 32, and no two
// usual keys share one.
constexpr unsigned UsualKeySlot(uint64_t word, size_t length)
{
    return unsigned((word & 0xFF) + length) & 31;
}

constexpr bool UsualKeySlotsDiffer()
{
    for (const UsualKey& a : kUsualKeys)
        for (const UsualKey& b : kUsualKeys)
            if (a.key != b.key && UsualKeySlot(textscan::WordOf(a.text), a.text.size()) ==
                                      UsualKeySlot(textscan::WordOf(b.text), b.text.size()))
                return false;
    return true;
}
static_assert(UsualKeySlotsDiffer(), "two usual keys share a slot");

struct UsualKeyTable {
    uint64_t word[32] = {};  // 0 in a slot no key has: no key's word
    const UsualKey* key[32] = {};
    constexpr UsualKeyTable()
    {
        for (const UsualKey& k : kUsualKeys) {
            const uint64_t w = textscan::WordOf(k.text);
            word[UsualKeySlot(w, k.text.size())] = w;
            key[UsualKeySlot(w, k.text.size())] = &k;
        }
    }
};
constexpr UsualKeyTable kUsualKeyTable{};

// The usual key whose text (with its colon, `length` bytes, 1 to 8) reads as
// `word`; null for any other text. One look-up and one comparison.
const UsualKey* FindUsualKey(uint64_t word, size_t length)
{
    const unsigned slot = UsualKeySlot(word, length);
    return kUsualKeyTable.word[slot] == word ? kUsualKeyTable.key[slot] : nullptr;
}

// The usual key with its colon at p (p < end); null when none stands there.
const UsualKey* UsualKeyAt(const char* p, const char* end)
{
    const size_t room = end - p < 8 ? size_t(end - p) : 8;
    const void* colon = std::memchr(p, ':', room);
    if (!colon) return nullptr;
    const size_t length = size_t(static_cast<const char*>(colon) - p) + 1;
    return FindUsualKey(textscan::WordOf(std::string_view(p, length)), length);
}

#if defined(__SSE2__) || defined(_M_X64)
constexpr int kPackedLines = 6;  // the field lines of the packers' layout
static_assert(kUsualKeys[0].key == Key::Rotate && kUsualKeys[1].key == Key::Xy && kUsualKeys[2].key == Key::Size &&
                  kUsualKeys[3].key == Key::Orig && kUsualKeys[4].key == Key::Offset &&
                  kUsualKeys[5].key == Key::Index,
              "the packers' layout leads the usual keys");

// How the field lines of the packers' layout start for one indentation: its
// blanks, the key, the colon and a space, as the first bytes of a block.
class PackedPrefixes {
public:
    // Whether the line at p (16 bytes readable) starts with the prefix of the
    // layout's line k: one compare of a block.
    bool Starts(const char* p, int k) const
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(m_text[k]));
        return (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, t))) & m_mask[k]) == m_mask[k];
    }
    unsigned Length(int k) const { return m_length[k]; }

    // Takes the indentation of the line at p (16 bytes readable): false when it is
    // the one taken before, or longer than 8 blanks (the prefixes would not fit in
    // a block).
    bool Indent(const char* p)
    {
        unsigned n = 0;
        while (n < 9 && (p[n] == ' ' || p[n] == '\t')) ++n;
        if (n > 8) return false;
        const uint64_t word = textscan::WordOf(std::string_view(p, n));
        if (n == m_indent && word == m_indentWord) return false;
        m_indent = n;
        m_indentWord = word;
        for (int k = 0; k < kPackedLines; ++k) {
            const std::string_view key = kUsualKeys[k].text;
            std::memcpy(m_text[k], p, n);
            std::memcpy(m_text[k] + n, key.data(), key.size());
            m_text[k][n + key.size()] = ' ';
            m_length[k] = unsigned(n + key.size() + 1);
            m_mask[k] = (1u << m_length[k]) - 1;
        }
        return true;
    }

private:
    unsigned m_indent = 9;  // none taken yet
    uint64_t m_indentWord = 0;
    alignas(16) char m_text[kPackedLines][16] = {};
    uint32_t m_mask[kPackedLines] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};  // ~0: none yet, which no block has
    unsigned m_length[kPackedLines] = {};
};
#endif

class Reader {
public:
    Reader(const char* bytes, size_t size) : m_text(textscan::WithoutBom(std::string_view(bytes, size))) {}

    // Reads the atlas: on two threads where it is large (the second part from
    // SecondPartAt on), the result being that of one read from start to end.
    FormatRead Run();

private:
    // A reader of the text from `from` on, a line that a first reader reads as a
    // region's name inside a page of an atlas it knows as one: in that state.
    Reader(std::string_view text, size_t from) : m_text(text), m_from(from)
    {
        m_recognised = true;
        m_inPage = true;
        m_pageHasLines = true;
        m_out.descriptor.pages.emplace_back();  // the first reader's page, whatever it is
    }

    // Reads the lines from m_from on, to the end; when `landing` is not 0, until the
    // next line starts there in the state a second part assumes, where the region
    // read so far is ended and m_landed set. An atomic `cancel`, when given, is
    // looked at before each region's name. False on a fault.
    bool ReadLines(size_t landing, const std::atomic<bool>* cancel);
    // The outcome, once the lines are read (`ok`: without a fault).
    FormatRead Finish(bool ok);
    // Run of a second part; no exception leaves it.
    FormatRead RunSecondPart(const std::atomic<bool>* cancel);
    // Appends a second part's sprites and pages, which begin inside this part's
    // last page.
    void Append(FormatRead& second);

    // A fault at `line` (counted from m_from): the file is no atlas while its
    // structure has not been seen, else an atlas that cannot be read.
    bool Fault(size_t line, const std::string& what)
    {
        m_status = m_recognised ? FormatRead::Refused : FormatRead::NotThisFormat;
        // The lines before a second part are counted only when it has a fault.
        const size_t before = size_t(std::count(m_text.begin(), m_text.begin() + m_from, '\n'));
        m_reason = "line " + std::to_string(before + line) + ": " + what;
        return false;
    }
    // The file is no atlas, whatever was seen before.
    bool NotAtlas()
    {
        m_status = FormatRead::NotThisFormat;
        return false;
    }

    bool NameLine(std::string_view name, unsigned classes, size_t line, const char* what);
    bool Field(std::string_view key, std::string_view value, size_t line);
    bool RegionField(Key key, std::string_view value, size_t line);
    void Apply(Key key, const int* v);  // a field's numbers, read
    const char* UsualRegionField(const char* p, const char* end);
    const char* ScalarRegionField(const char* p, const char* end);
#if defined(__SSE2__) || defined(_M_X64)
    // The bytes PackedRegionField may read from a line's start on: the block of its
    // first 16; at most 8 spaces, 8 bytes of key and colon and a space before the
    // numbers, which ShortInts reads with the line's CR LF.
    static constexpr ptrdiff_t kPackedRoom = 8 + 8 + 1 + ptrdiff_t(textscan::ShortIntsBytes(4));
    // The bytes PackedRegion may read: six lines, each a block with its prefix and
    // a pair of numbers with its CR LF.
    static constexpr ptrdiff_t kPackedRegionRoom = kPackedLines * (16 + ptrdiff_t(textscan::ShortIntsBytes(2)));
    bool PackedRegionField(const char* p, const char*& next);
    bool PackedRegion(textscan::LineScanner& lines);
    const char* PackedValue(const UsualKey& key, const char* q);
#endif
    bool EndRegion();
    bool EndPage();

    std::string_view m_text;
    size_t m_from = 0;  // where this reader's lines begin
    bool m_landed = false;
    FormatRead m_out;
    FormatRead::Status m_status = FormatRead::Read;
    std::string m_reason;
    bool m_recognised = false;

    bool m_inPage = false;        // a page name was read and no blank line since
    bool m_pageHasLines = false;  // the page has a field or a region
    size_t m_pageLine = 0;
    bool m_inRegion = false;
    Region m_region;
    size_t m_expected = 0;  // regions the text could hold
#if defined(__SSE2__) || defined(_M_X64)
    PackedPrefixes m_prefixes;
#endif
};

// `classes`: those of the name's bytes, joined.
bool Reader::NameLine(std::string_view name, unsigned classes, size_t line, const char* what)
{
    if (classes & textscan::kByteAngle) return NotAtlas();
    if (classes & textscan::kByteControl) return Fault(line, "a control character");
    if (name.size() > textscan::kMaxName)
        return Fault(line, std::string("a ") + what + " name is " + std::to_string(name.size()) +
                               " bytes long; at most " + std::to_string(textscan::kMaxName) + " are read");
    if ((classes & textscan::kByteHigh) && !textscan::IsUtf8(name))
        return Fault(line, std::string("the ") + what + " name is not UTF-8");
    return true;
}

bool Reader::EndRegion()
{
    if (!m_inRegion) return true;
    m_inRegion = false;
    const Region& r = m_region;
    if (!r.hasField) return Fault(r.line, "the region \"" + std::string(r.name) + "\" has no fields");
    std::vector<Sprite>& sprites = m_out.descriptor.sprites;
    if (sprites.empty()) sprites.reserve(m_expected);
    Sprite& s = sprites.emplace_back();
    if (r.index >= 0) {
        // NAME_INDEX, written whole and given to the name at once.
        char name[textscan::kMaxName + 11];
        std::memcpy(name, r.name.data(), r.name.size());
        name[r.name.size()] = '_';
        const size_t length = r.name.size() + 1 + WriteInt(name + r.name.size() + 1, r.index);
        s.name.assign(name, length);
        s.sequence.assign(r.name.data(), r.name.size());
        s.index = r.index;
    } else {
        s.name.assign(r.name.data(), r.name.size());
    }
    s.x = r.x;
    s.y = r.y;
    s.w = r.w;
    s.h = r.h;
    if (r.turn != 0) {
        s.rotated = true;
        s.counterClockwise = r.turn == 90;
    }
    if (r.hasOrig || r.hasOffset) {
        SpriteTrim t;
        t.sourceW = r.hasOrig ? r.origW : r.w;
        t.sourceH = r.hasOrig ? r.origH : r.h;
        t.left = r.left;
        t.top = ClampToInt((long long)t.sourceH - r.bottom - r.h);
        s.trim = t;
    }
    s.page = int(m_out.descriptor.pages.size()) - 1;
    return true;
}

bool Reader::EndPage()
{
    if (!EndRegion()) return false;
    if (m_inPage && !m_pageHasLines) return Fault(m_pageLine, "the page has neither fields nor regions");
    m_inPage = false;
    return true;
}

bool Reader::RegionField(Key key, std::string_view value, size_t line)
{
    Region& r = m_region;
    int v[4] = {};
    auto ints = [&](size_t count, const char* form) {
        if (textscan::ParseInts(value, ',', v, count)) return true;
        return Fault(line, std::string("expected ") + form);
    };
    switch (key) {
        case Key::Rotate: {
            const std::string_view t = Trim(value);
            if (t == "true") {
                r.turn = 90;
            } else if (t == "false") {
                r.turn = 0;
            } else {
                int degrees;
                if (!textscan::ParseInt(t, degrees)) return Fault(line, "rotate: expected true, false or degrees");
                const int turn = (degrees % 360 + 360) % 360;
                if (turn != 0 && turn != 90 && turn != 270)
                    return Fault(line, "rotate: " + std::string(t) + " degrees cannot be shown; only 0, 90 and 270 can");
                r.turn = turn;
            }
            return true;
        }
        case Key::Xy:
            if (!ints(2, "xy: x, y")) return false;
            break;
        case Key::Size:
            if (!ints(2, "size: w, h")) return false;
            break;
        case Key::Orig:
            if (!ints(2, "orig: W, H")) return false;
            break;
        case Key::Offset:
            if (!ints(2, "offset: left, bottom")) return false;
            break;
        case Key::Bounds:
            if (!ints(4, "bounds: x, y, w, h")) return false;
            break;
        case Key::Offsets:
            if (!ints(4, "offsets: left, bottom, W, H")) return false;
            break;
        case Key::Index:
            if (!ints(1, "index: n")) return false;
            break;
        case Key::Split:
        case Key::Pad:
            return ints(4, key == Key::Split ? "split: four numbers" : "pad: four numbers");
        default:
            return true;
    }
    Apply(key, v);
    return true;
}

inline void Reader::Apply(Key key, const int* v)
{
    Region& r = m_region;
    switch (key) {
        case Key::Xy:
            r.x = v[0];
            r.y = v[1];
            break;
        case Key::Size:
            r.w = v[0];
            r.h = v[1];
            break;
        case Key::Orig:
            r.hasOrig = true;
            r.origW = v[0];
            r.origH = v[1];
            break;
        case Key::Offset:
            r.hasOffset = true;
            r.left = v[0];
            r.bottom = v[1];
            break;
        case Key::Bounds:
            r.x = v[0];
            r.y = v[1];
            r.w = v[2];
            r.h = v[3];
            break;
        case Key::Offsets:
            r.hasOffset = r.hasOrig = true;
            r.left = v[0];
            r.bottom = v[1];
            r.origW = v[2];
            r.origH = v[3];
            break;
        case Key::Index:
            r.index = v[0] < 0 ? -1 : v[0];
            break;
        default:
            break;
    }
}

// Where the line that ends at q (with CR LF or LF) is followed by the next; null
// when it does not end there.
const char* LineEnd(const char* q)
{
    q += *q == '\r';
    return *q == '\n' ? q + 1 : nullptr;
}

// The usual field of a region, read straight from the text at the start of its
// line: "key: n, n" as the packers write it (a lower-case key, plain integers of at
// most nine digits, single spaces) or "rotate: true|false", with blanks at either
// end. Returns where the next line starts, or null when the line has another form
// (it is then read as any other line, with the same outcome where both read it).
// Most lines are read in the packers' own form by masks, the rest and the last
// ones of the text byte by byte.
const char* Reader::UsualRegionField(const char* p, const char* const end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const char* next;
    if (end - p >= kPackedRoom && PackedRegionField(p, next)) return next;
#endif
    return ScalarRegionField(p, end);
}

#if defined(__SSE2__) || defined(_M_X64)
// UsualRegionField for a line in the form the packers write: spaces, the key with
// its colon, an optional space, the numbers (each of at most eight digits) with a
// comma and an optional space between them, or "true" or "false", then CR LF or LF.
// The spaces and the colon are found by masks of the line's first 16 bytes, the key
// by one load and one look-up, the numbers by ShortInts. kPackedRoom bytes of text
// from p on must be there. False when the line has any other form: the scalar
// reading judges it. Else `next` is where the next line starts, or null when the
// line is no usual field.
bool Reader::PackedRegionField(const char* p, const char*& next)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const uint32_t spaces = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    const uint32_t colons = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':'))));
    const unsigned start = unsigned(LowestBit(~spaces));  // where the key starts
    // Beyond the eighth byte a key and its colon may run past the block; tabs and
    // carriage returns are blanks to the scalar reading.
    if (start > 8 || p[start] == '\t' || p[start] == '\r') return false;
    next = nullptr;
    if (colons == 0) return true;
    const unsigned length = unsigned(LowestBit(colons)) - start + 1;
    if (length > 8) return true;
    const UsualKey* key = FindUsualKey(textscan::LoadWord(p + start) & (~0ull >> (64 - 8 * length)), length);
    if (!key) return true;
    const char* q = p + start + length;
    next = PackedValue(*key, q + (*q == ' '));
    return next != nullptr;
}

// The value "true" or "false" in the packers' form at q (past its key, colon and
// space) up to its line's end: `turn` gets the turn it gives. Returns where the
// next line starts, or null when another form stands there.
const char* PackedTurn(const char* q, int& turn)
{
    const uint64_t word = textscan::LoadWord(q);
    if ((word & 0xFFFFFFFFFFull) == textscan::WordOf("false")) {
        turn = 0;
        return LineEnd(q + 5);
    }
    if ((word & 0xFFFFFFFFull) == textscan::WordOf("true")) {
        turn = 90;
        return LineEnd(q + 4);
    }
    return nullptr;
}

// `count` numbers in the packers' form at q up to the line's end, into v.
// Returns where the next line starts, or null when another form stands there.
const char* PackedNumbers(const char* q, int count, int* v)
{
    return textscan::ShortInts(q, ',', v, count) ? LineEnd(q) : nullptr;
}

// The value of a usual field in the packers' form at q (past its key, colon and
// space) up to its line's end, given to the region. Returns where the next line
// starts, or null (the region unchanged) when the value has another form.
const char* Reader::PackedValue(const UsualKey& key, const char* q)
{
    const char* next;
    if (key.key == Key::Rotate) {
        int turn;
        if (!(next = PackedTurn(q, turn))) return nullptr;
        m_region.turn = turn;
    } else {
        int v[4];
        if (!(next = PackedNumbers(q, key.numbers, v))) return nullptr;
        Apply(key.key, v);
    }
    m_region.hasField = true;
    return next;
}

// The field lines that start a region in the layout the packers write (rotate,
// xy, size, orig, offset, index, in this order, with one indentation), as many as
// follow it: each line's start is one compare of a block with what the layout
// has there, its value read in the packers' form (a pair of numbers, read at once,
// or a turn or an index). The lines after are read one by one. True when all six
// were read: the next line is most likely the next region's name.
bool Reader::PackedRegion(textscan::LineScanner& lines)
{
    const char* p = lines.Position();
    if (lines.End() - p < kPackedRegionRoom) return false;
    // A file keeps one indentation: it is taken again only where a region's first
    // line has another.
    if (!m_prefixes.Starts(p, 0) && !(m_prefixes.Indent(p) && m_prefixes.Starts(p, 0))) return false;
    int turn;
    const char* next = PackedTurn(p + m_prefixes.Length(0), turn);
    if (!next) return false;
    m_region.turn = turn;
    m_region.hasField = true;
    lines.Passed(next);
    // xy, size, orig, offset: a pair of numbers each; each line's key is known
    // where it is read, so that Apply comes down to its stores.
    const auto pairLine = [&](int k) {
        p = next;
        if (!m_prefixes.Starts(p, k)) return false;
        const char* q = p + m_prefixes.Length(k);
        int v[4] = {};  // as Apply takes any field's numbers
        if (!textscan::ShortIntPair(q, ',', v[0], v[1]) || !(next = LineEnd(q))) return false;
        Apply(kUsualKeys[k].key, v);
        lines.Passed(next);
        return true;
    };
    if (!pairLine(1) || !pairLine(2) || !pairLine(3) || !pairLine(4)) return false;
    p = next;
    if (!m_prefixes.Starts(p, 5)) return false;
    const char* q = p + m_prefixes.Length(5);
    int index[4] = {};
    if (!textscan::ShortInt(q, index[0]) || !(next = LineEnd(q))) return false;
    Apply(Key::Index, index);
    lines.Passed(next);
    return true;
}
#endif

// UsualRegionField byte by byte.
const char* Reader::ScalarRegionField(const char* p, const char* const end)
{
    while (p < end && textscan::IsBlank(*p)) ++p;
    if (p == end) return nullptr;
    const UsualKey* key = UsualKeyAt(p, end);
    if (!key) return nullptr;
    p += key->text.size();
    if (key->key == Key::Rotate) {
        while (p < end && textscan::IsBlank(*p)) ++p;
        int turn;
        if (StartsWith(p, end, "false")) {
            turn = 0;
            p += 5;
        } else if (StartsWith(p, end, "true")) {
            turn = 90;
            p += 4;
        } else {
            return nullptr;
        }
        while (p < end && textscan::IsBlank(*p)) ++p;
        if (p < end && *p != '\n') return nullptr;
        m_region.turn = turn;
        m_region.hasField = true;
        return p < end ? p + 1 : end;
    }
    const int count = key->numbers;
    int v[4];
    for (int i = 0; i < count; ++i) {
        while (p < end && *p == ' ') ++p;
        if (!textscan::PlainInt(p, end, v[i])) return nullptr;
        while (p < end && *p == ' ') ++p;
        if (i + 1 < count) {
            if (p == end || *p != ',') return nullptr;
            ++p;
        }
    }
    // Nothing but blanks to the end of the line.
    while (p < end && textscan::IsBlank(*p)) ++p;
    if (p < end && *p != '\n') return nullptr;
    Apply(key->key, v);
    m_region.hasField = true;
    return p < end ? p + 1 : end;
}

bool Reader::Field(std::string_view key, std::string_view value, size_t line)
{
    const Key k = KeyOf(key);
    if (m_inRegion) {
        // The newer syntax may add further named lists: skipped, once the file is known.
        if (k == Key::Unknown && !m_recognised)
            return Fault(line, "\"" + std::string(key) + "\" is no region field");
        if (!RegionField(k, value, line)) return false;
        m_region.hasField = true;
        m_recognised = true;
        return true;
    }
    switch (k) {
        case Key::Size: {
            int v[2];
            if (!textscan::ParseInts(value, ',', v, 2)) return Fault(line, "expected size: W, H");
            m_out.descriptor.pages.back().w = v[0];
            m_out.descriptor.pages.back().h = v[1];
            break;
        }
        case Key::Format:
        case Key::Filter:
        case Key::Repeat:
        case Key::Pma:
        case Key::Scale:
            // Information only; until the file is known to be an atlas, the value
            // must be one libGDX writes.
            if (!m_recognised && !PageValueKnown(k, value))
                return Fault(line, "\"" + std::string(key) + "\" has a value no atlas writes");
            break;
        default:
            if (!m_recognised) return Fault(line, "\"" + std::string(key) + "\" is no page field");
            break;
    }
    m_recognised = true;
    return true;
}

FormatRead Reader::Run()
{
    // Room for the regions an atlas of this size holds as packers write it (a
    // region takes some 90 bytes in the older syntax, 40 in the newer): one per 64
    // bytes; a denser file grows the list. Room for the densest text possible would
    // be ten times the file's size.
    m_expected = std::min(m_text.size() / 64, kMaxReserve);
    const size_t split =
        m_text.size() >= kPartedBytes && std::thread::hardware_concurrency() > 1 ? SecondPartAt(m_text) : 0;
    if (split == 0) return Finish(ReadLines(0, nullptr));
    Reader second(m_text, split);
    second.m_expected = std::min((m_text.size() - split) / 64, kMaxReserve);
    second.m_out.descriptor.sprites.reserve(second.m_expected);  // from this thread's heap
    FormatRead secondResult;
    bool ok = false;
    const TwoParts run = RunInTwoParts(
        [&] {
            ok = ReadLines(split, nullptr);
            return ok && m_landed;
        },
        [&](const std::atomic<bool>& cancel) { secondResult = second.RunSecondPart(&cancel); });
    if (run == TwoParts::NoThread) return Finish(ReadLines(0, nullptr));  // one part
    if (run == TwoParts::SecondNotNeeded) return Finish(ok);
    if (secondResult.status != FormatRead::Read) return secondResult;
    Append(secondResult);
    return Finish(true);
}

FormatRead Reader::RunSecondPart(const std::atomic<bool>* cancel)
{
    try {
        return Finish(ReadLines(0, cancel));
    } catch (const std::exception&) {
        FormatRead out;
        out.descriptor.reader = DescriptorReader::LibGdx;
        out.status = FormatRead::Refused;
        out.reason = "not enough memory to read the atlas";
        return out;
    }
}

void Reader::Append(FormatRead& second)
{
    Descriptor& d = m_out.descriptor;
    std::vector<Sprite>& from = second.descriptor.sprites;
    const int pageShift = int(d.pages.size()) - 1;
    d.sprites.reserve(d.sprites.size() + from.size());
    for (Sprite& s : from) {
        s.page += pageShift;
        d.sprites.push_back(std::move(s));
    }
    std::vector<DescriptorPage>& pages = second.descriptor.pages;
    d.pages.insert(d.pages.end(), std::make_move_iterator(pages.begin() + 1),
                   std::make_move_iterator(pages.end()));
}

bool Reader::ReadLines(size_t landing, const std::atomic<bool>* cancel)
{
    textscan::LineScanner lines(m_text.substr(m_from));
    textscan::Line line;
    bool ok = true;
    while (ok) {
        // The usual fields of a region in a file known to be an atlas: one pass each.
        // After a region in the packers' layout, any further line is read as any
        // other line, with the same outcome.
        bool layoutRead = false;
        if (m_inRegion && m_recognised) {
#if defined(__SSE2__) || defined(_M_X64)
            if (!m_region.hasField) layoutRead = PackedRegion(lines);
#endif
            if (!layoutRead) {
                while (const char* next = UsualRegionField(lines.Position(), lines.End())) lines.Passed(next);
            }
        }
        if (landing && size_t(lines.Position() - m_text.data()) >= landing) {
            if (size_t(lines.Position() - m_text.data()) == landing && m_inPage && m_recognised) {
                m_landed = true;
                m_pageHasLines = true;  // the line there is a region of this page
                return EndRegion();
            }
            landing = 0;  // passed elsewhere: read on to the end
        }
        if (!lines.Next(line)) break;
        const size_t number = lines.Number();
        const std::string_view text = line.text;
        if (text.empty()) {
            if (m_inPage && !m_recognised) {
                ok = Fault(number, "a page ends before any field");
                break;
            }
            ok = EndPage();
            continue;
        }
        // Until the file is known to be an atlas every line must be text; after
        // that, names are checked as they are read, and numbers by their form.
        if (!m_recognised && (line.classes & textscan::kByteControl)) {
            ok = Fault(number, "a control character");
            break;
        }
        const size_t colon = (line.classes & textscan::kByteColon) ? text.find(':') : std::string_view::npos;
        if (!m_inPage) {
            if (colon != std::string_view::npos) {
                ok = Fault(number, "expected a page's image name");
                break;
            }
            if (!(ok = NameLine(text, line.classes, number, "page"))) break;
            m_out.descriptor.pages.push_back(DescriptorPage{std::string(text), 0, 0});
            m_inPage = true;
            m_pageHasLines = false;
            m_pageLine = number;
            continue;
        }
        m_pageHasLines = true;
        if (colon == std::string_view::npos) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return false;
            if (!(ok = EndRegion()) || !(ok = NameLine(text, line.classes, number, "region"))) break;
            m_inRegion = true;
            m_region = Region();
            m_region.name = text;
            m_region.line = number;
            continue;
        }
        ok = Field(Trim(text.substr(0, colon)), text.substr(colon + 1), number);
    }
    return ok;
}

FormatRead Reader::Finish(bool ok)
{
    if (ok) ok = EndPage();
    if (ok && !m_recognised) {
        ok = false;
        m_status = FormatRead::NotThisFormat;
    }

    FormatRead out;
    if (!ok) {
        out.status = m_status;
        if (m_status == FormatRead::Refused) out.reason = m_reason;
        out.descriptor.reader = DescriptorReader::LibGdx;
        return out;
    }
    out = std::move(m_out);
    out.status = FormatRead::Read;
    out.descriptor.reader = DescriptorReader::LibGdx;
    out.descriptor.format = 0;
    out.descriptor.statesRotation = true;
    out.descriptor.statesSourceSize = true;
    return out;
}

}  // namespace

FormatRead ReadGdxAtlas(const char* bytes, size_t size)
{
    FormatRead out;
    out.descriptor.reader = DescriptorReader::LibGdx;
    if (bytes == nullptr || size == 0) return out;
    if (size > textscan::kMaxInput) {
        out.status = FormatRead::Refused;
        out.reason = "the atlas is " + std::to_string(size) + " bytes long; at most " +
                     std::to_string(textscan::kMaxInput) + " are read";
        return out;
    }
    try {
        return Reader(bytes, size).Run();
    } catch (const std::exception&) {
        out = FormatRead();
        out.descriptor.reader = DescriptorReader::LibGdx;
        out.status = FormatRead::Refused;
        out.reason = "not enough memory to read the atlas";
        return out;
    }
}
