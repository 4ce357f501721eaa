#include "formats/unitysheet.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "formats/textscan.h"
#include "framework/core/lowestbit.h"

namespace {

using textscan::Trim;

constexpr size_t kMaxReserve = size_t(1) << 20;  // sprites reserved at once, at most

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name with every %XX replaced by its byte; a '%' without two hex digits after
// it stands for itself. Writes at out, which has room for name.size() bytes;
// returns the length written. `high` tells whether an escape gave a byte of 0x80 or
// more. The bytes before the first '%' are copied whole.
size_t Unescape(std::string_view name, char* out, bool& high)
{
    const void* const percent = std::memchr(name.data(), '%', name.size());
    size_t i = percent ? size_t(static_cast<const char*>(percent) - name.data()) : name.size();
    std::memcpy(out, name.data(), i);
    size_t n = i;
    int escaped = 0;
    for (; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size()) {
            const int hi = HexDigit(name[i + 1]), lo = HexDigit(name[i + 2]);
            if (hi >= 0 && lo >= 0) {
                escaped |= hi;
                out[n++] = char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out[n++] = name[i];
    }
    high = escaped >= 8;
    return n;
}

// A name with escapes or bytes of 0x80 or more (see SpriteNameOf).
bool EscapedOrHighName(std::string_view spelled, unsigned classes, char* buffer, std::string_view& name)
{
    bool high = (classes & textscan::kByteHigh) != 0;
    name = spelled;
    if (classes & textscan::kBytePercent) {
        bool escapedHigh = false;
        name = std::string_view(buffer, Unescape(spelled, buffer, escapedHigh));
        high = high || escapedHigh;
    }
    return !high || textscan::IsUtf8(name);
}

// A sprite's name as its line spells it (`classes`: of its bytes, joined): its
// escapes replaced in `buffer` (room for kMaxName bytes) where it has any. False when
// the name is not UTF-8; text without a byte of 0x80 or more always is.
inline bool SpriteNameOf(std::string_view spelled, unsigned classes, char* buffer, std::string_view& name)
{
    if (!(classes & (textscan::kBytePercent | textscan::kByteHigh))) {
        name = spelled;
        return true;
    }
    return EscapedOrHighName(spelled, classes, buffer, name);
}

// The top of a rectangle of height h whose bottom edge is y above the sheet's bottom.
int Top(int sheetH, int y, int h)
{
    const long long top = (long long)sheetH - y - h;
    return top > INT_MAX ? INT_MAX : top < INT_MIN ? INT_MIN : int(top);
}

// x;y;w;h at p as writers write them: plain integers (see textscan::PlainInt),
// each straight after its ';', the last followed by a ';' or the end of the line.
// False when they take another form, which IntField then reads.
bool PlainFields(const char* p, const char* end, int* v)
{
    for (int i = 0; i < 4; ++i) {
        if (!textscan::PlainInt(p, end, v[i])) return false;
        if (p < end && *p == ';') {
            ++p;
        } else if (i < 3 || p != end) {
            return false;
        }
    }
    return true;
}

// A sprite line as packers write it, read straight from the text: `name;x;y;w;h`
// with no blank around the name, x, y, w and h of one to eight digits each, the
// last followed by a ';' or the line's end.
struct QuickLine {
    std::string_view name;       // as spelled, escapes not yet replaced
    unsigned classes = 0;        // of the name's bytes, joined
    int v[4] = {};               // x, y, w, h
    const char* next = nullptr;  // where the next line starts
};

#if defined(__SSE2__) || defined(_M_X64)

constexpr size_t kWindow = 64;  // bytes classified at once from a line's start
constexpr uint64_t kLastBit = uint64_t(1) << 63;

// Where the ';' and the line feeds stand in a window, a bit each (bit i: byte i).
struct Window {
    uint64_t semis = 0;
    uint64_t feeds = 0;
};

Window Classify(const char* p)
{
    const __m128i semi = _mm_set1_epi8(';'), feed = _mm_set1_epi8('\n');
    Window w;
    for (int block = 0; block < int(kWindow / 16); ++block) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
        w.semis |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, semi)))) << (16 * block);
        w.feeds |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)))) << (16 * block);
    }
    return w;
}

// Which of the sixteen bytes at p may have a class (kByteClasses), a bit each: those
// below 0x20 (tab and CR too), DEL, those of 0x80 or more, '%' and '<'.
uint64_t Marked(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // One more than the byte, as a signed byte, is below 0x21 for the bytes below
    // 0x20, DEL and those of 0x80 or more.
    const __m128i odd = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
    const __m128i named =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('%')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(odd, named)));
}

// The classes of the `size` bytes at p (at most kWindow), joined: the few bytes
// that have one are looked up.
unsigned NameClasses(const char* p, unsigned size)
{
    uint64_t marked = Marked(p) | Marked(p + 16) << 16;
    if (size > 32) marked |= (Marked(p + 32) | Marked(p + 48) << 16) << 32;
    unsigned classes = 0;
    for (marked &= (uint64_t(1) << size) - 1; marked != 0; marked &= marked - 1)
        classes |= textscan::kByteClasses.of[static_cast<unsigned char>(p[LowestBit(marked)])];
    return classes;
}

// For each count of digits from 0 to 8: the top bytes of eight that hold them.
alignas(16) constexpr uint64_t kDigitBytes[9] = {
    0,
    0xFF00000000000000u,
    0xFFFF000000000000u,
    0xFFFFFF0000000000u,
    0xFFFFFFFF00000000u,
    0xFFFFFFFFFF000000u,
    0xFFFFFFFFFFFF0000u,
    0xFFFFFFFFFFFFFF00u,
    0xFFFFFFFFFFFFFFFFu,
};

// Two numbers of one to eight digits, the first ending just before `stop1`, the
// second before `stop2`: each digit's value in a byte, eight bytes a number, the
// last digit at the top and zeros below the first.
__m128i TwoDigitRuns(const char* stop1, unsigned count1, const char* stop2, unsigned count2)
{
    const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(stop1 - 8)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(stop2 - 8)));
    const __m128i keep =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kDigitBytes[count1])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kDigitBytes[count2])));
    return _mm_and_si128(_mm_xor_si128(bytes, _mm_set1_epi8('0')), keep);
}

// x, y, w and h from their TwoDigitRuns, all four at once; false when a byte is no
// digit.
bool FourNumbers(__m128i xy, __m128i wh, int* v)
{
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i digits = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(xy, nine), nine),
                                         _mm_cmpeq_epi8(_mm_max_epu8(wh, nine), nine));
    if (_mm_movemask_epi8(digits) != 0xFFFF) return false;
    // Pairs of digits in 16 bits, then groups of four in 32, then the numbers: the
    // groups are below 10000, so they pack into 16 bits again.
    const __m128i low = _mm_set1_epi16(0xFF), ten = _mm_set1_epi16(10),
                  hundred = _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100);
    const __m128i xyPairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(xy, low), ten), _mm_srli_epi16(xy, 8));
    const __m128i whPairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(wh, low), ten), _mm_srli_epi16(wh, 8));
    const __m128i groups =
        _mm_packs_epi32(_mm_madd_epi16(xyPairs, hundred), _mm_madd_epi16(whPairs, hundred));
    const __m128i numbers = _mm_madd_epi16(groups, _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v), numbers);
    return true;
}

// Bytes below 0x40 as bits: those a name cannot start with on the straight path
// (blanks, '#', ':'), and those it cannot end with (blanks).
constexpr uint64_t kBlankBits = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\r');
constexpr uint64_t kNotFirstBits = kBlankBits | (uint64_t(1) << '#') | (uint64_t(1) << ':');

// Whether c is one of `bits` (without a branch: names end in digits as often as in
// letters).
bool IsIn(uint64_t bits, char c)
{
    const unsigned byte = static_cast<unsigned char>(c);
    return ((bits >> (byte & 63)) & uint64_t(byte < 64)) != 0;
}

// Reads the line that starts at p as a QuickLine from one window of classified
// bytes; false when it takes another form (or ends too close to either end of the
// text for the window), which the general code then reads. `begin`: the text's
// start; at least eight bytes must stand before p.
bool ReadQuickLine(const char* p, const char* begin, const char* end, QuickLine& line)
{
    if (size_t(end - p) <= kWindow || p - begin < 8) return false;
    const Window w = Classify(p);
    // The first four ';' (bit 63 where there are fewer), then the end of h: the next
    // ';' or the line feed, without a CR before it.
    uint64_t rest = w.semis;
    unsigned semis[4];
    for (unsigned& at : semis) {
        at = unsigned(LowestBit(rest | kLastBit));
        rest &= rest - 1;
    }
    const unsigned stop = unsigned(LowestBit(rest | (w.feeds & (~uint64_t(1) << semis[3])) | kLastBit));
    const unsigned hEnd = stop - unsigned(p[stop] == '\n' && p[stop - 1] == '\r');
    const unsigned counts[4] = {semis[1] - semis[0] - 1, semis[2] - semis[1] - 1, semis[3] - semis[2] - 1,
                                hEnd - semis[3] - 1};
    // One to eight bytes each, after one ';' each; then the name: one byte at least,
    // no blank at either end (a line feed in it is a control byte: see below).
    const unsigned longest = (counts[0] - 1) | (counts[1] - 1) | (counts[2] - 1) | (counts[3] - 1);
    const char first = p[0], last = p[int(semis[0]) - 1];
    if (longest >= 8u || !(((w.semis | w.feeds) >> stop) & 1) || semis[0] == 0 ||
        IsIn(kNotFirstBits, first) || IsIn(kBlankBits, last))
        return false;
    if (!FourNumbers(TwoDigitRuns(p + semis[1], counts[0], p + semis[2], counts[1]),
                     TwoDigitRuns(p + semis[3], counts[2], p + hEnd, counts[3]), line.v))
        return false;
    const unsigned classes = NameClasses(p, semis[0]);
    if (classes & (textscan::kByteAngle | textscan::kByteControl)) return false;
    line.name = std::string_view(p, semis[0]);
    line.classes = classes;
    const uint64_t feeds = w.feeds & (~uint64_t(0) << stop);
    const char* const feed = feeds ? p + LowestBit(feeds) : textscan::FindFeed(p + kWindow, end);
    line.next = feed < end ? feed + 1 : end;
    return true;
}

#else

bool ReadQuickLine(const char*, const char*, const char*, QuickLine&)
{
    return false;
}

#endif

FormatRead Outcome(FormatRead::Status status, std::string reason = std::string())
{
    FormatRead out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Unity;
    return out;
}

FormatRead Read(std::string_view text)
{
    FormatRead out = Outcome(FormatRead::Read);
    Descriptor& d = out.descriptor;
    bool recognised = false;  // a ":format=NUMBER" header was read
    bool first = true;        // no line that is not blank yet
    bool hasSize = false;
    std::string texture;
    int sheetW = 0, sheetH = 0;
    size_t bottomUp = 0;  // sprites read before the sheet's height, whose y is still from the bottom
    auto refused = [&](size_t line, const std::string& what) {
        return Outcome(FormatRead::Refused, "line " + std::to_string(line) + ": " + what);
    };

    // Room for the sprites a sheet of this size holds as packers write it (a line
    // takes some 30 bytes besides its name): one per 32 bytes; a denser file grows
    // the list. Room for the densest text possible would be sixteen times the
    // file's size.
    d.sprites.reserve(text.size() / 32 < kMaxReserve ? text.size() / 32 : kMaxReserve);
    auto add = [&](std::string_view name, const int* v) {
        Sprite& s = d.sprites.emplace_back();
        s.name.assign(name.data(), name.size());
        s.x = v[0];
        s.y = hasSize ? Top(sheetH, v[1], v[3]) : v[1];  // else from the bottom until the height is known
        s.w = v[2];
        s.h = v[3];
        if (!hasSize) ++bottomUp;
    };

    textscan::LineScanner lines(text);
    textscan::Line scanned;
    char unescaped[textscan::kMaxName];
    QuickLine quick;
    std::string_view spriteName;
    for (;;) {
        // Once the header is read, a sprite line as packers write it is read on a
        // straight path; any other line, and any line it would refuse, below.
        if (recognised && ReadQuickLine(lines.Position(), text.data(), lines.End(), quick) &&
            SpriteNameOf(quick.name, quick.classes, unescaped, spriteName)) {
            add(spriteName, quick.v);
            lines.Passed(quick.next);
            continue;
        }
        if (!lines.Next(scanned, ';')) break;
        const size_t number = lines.Number();
        const std::string_view line = scanned.text;
        if (line.empty()) continue;
        if (first && line[0] != '#' && line[0] != ':') return Outcome(FormatRead::NotThisFormat);
        first = false;
        if (line[0] == '#' || line[0] == ':') {
            // Until the header is read every line must be text.
            if (textscan::Classes(line) & textscan::kByteControl) {
                if (!recognised) return Outcome(FormatRead::NotThisFormat);
                if (line[0] == ':') return refused(number, "a control character");
            }
            if (line[0] == '#') continue;
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                if (!recognised) return Outcome(FormatRead::NotThisFormat);
                continue;
            }
            const std::string_view key = line.substr(1, eq - 1), value = line.substr(eq + 1);
            if (key == "format") {
                int version;
                if (!textscan::ParseInt(value, version)) {
                    if (!recognised) return Outcome(FormatRead::NotThisFormat);
                    return refused(number, ":format= is no number");
                }
                recognised = true;
            } else if (key == "texture") {
                if ((textscan::Classes(value) & textscan::kByteHigh) && !textscan::IsUtf8(value)) {
                    if (!recognised) return Outcome(FormatRead::NotThisFormat);
                    return refused(number, "the texture name is not UTF-8");
                }
                texture.assign(value.data(), value.size());
            } else if (key == "size") {
                int wh[2];
                if (!textscan::ParseInts(value, 'x', wh, 2)) {
                    if (!recognised) return Outcome(FormatRead::NotThisFormat);
                    return refused(number, "expected :size=WxH");
                }
                sheetW = wh[0];
                sheetH = wh[1];
                hasSize = true;
            }
            continue;
        }
        // A sprite line: name;x;y;w;h and fields that are skipped.
        if (!recognised) return Outcome(FormatRead::NotThisFormat);
        const char* const end = line.data() + line.size();
        const char* const semi = scanned.stop;  // the first ';', found with the line's end
        if (!semi) return refused(number, "expected name;x;y;w;h");
        const std::string_view name = Trim(std::string_view(line.data(), size_t(semi - line.data())));
        const unsigned classes = scanned.classes;  // of the bytes before the ';': the name's
        if (classes & textscan::kByteAngle) return Outcome(FormatRead::NotThisFormat);
        if (classes & textscan::kByteControl) return refused(number, "a control character");
        const char* p = semi + 1;
        int v[4];
        if (!PlainFields(p, end, v)) {
            for (int i = 0; i < 4; ++i) {
                bool more = false;
                if (!textscan::IntField(p, end, ';', v[i], more) || (i < 3 && !more))
                    return refused(number, "expected name;x;y;w;h");
            }
        }
        if (name.size() > textscan::kMaxName)
            return refused(number, "a sprite name is " + std::to_string(name.size()) + " bytes long; at most " +
                                       std::to_string(textscan::kMaxName) + " are read");
        if (!SpriteNameOf(name, classes, unescaped, spriteName))
            return refused(number, "the sprite name is not UTF-8");
        add(spriteName, v);
    }
    if (!recognised) return Outcome(FormatRead::NotThisFormat);
    if (!hasSize) return Outcome(FormatRead::Refused, "no :size= header: the sprites' places cannot be known");
    // Sprites before the :size= header (which writers put first) get their top now.
    for (size_t i = 0; i < bottomUp; ++i) d.sprites[i].y = Top(sheetH, d.sprites[i].y, d.sprites[i].h);
    d.pages.push_back(DescriptorPage{std::move(texture), sheetW, sheetH});
    d.format = 0;
    d.statesRotation = false;
    d.statesSourceSize = false;
    return out;
}

}  // namespace

FormatRead ReadUnitySheet(const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0) return Outcome(FormatRead::NotThisFormat);
    if (size > textscan::kMaxInput)
        return Outcome(FormatRead::Refused, "the sheet is " + std::to_string(size) + " bytes long; at most " +
                                                std::to_string(textscan::kMaxInput) + " are read");
    try {
        return Read(textscan::WithoutBom(std::string_view(bytes, size)));
    } catch (const std::exception&) {
        return Outcome(FormatRead::Refused, "not enough memory to read the sheet");
    }
}
