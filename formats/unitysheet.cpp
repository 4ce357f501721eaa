#include "formats/unitysheet.h"

#include <climits>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "formats/textscan.h"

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
// more. The runs between the '%' are copied whole.
size_t Unescape(std::string_view name, char* out, bool& high)
{
    const char* s = name.data();
    const char* const end = s + name.size();
    char* o = out;
    int escaped = 0;
    for (;;) {
        const char* const percent = static_cast<const char*>(std::memchr(s, '%', size_t(end - s)));
        const char* const run = percent ? percent : end;
        std::memcpy(o, s, size_t(run - s));
        o += run - s;
        if (!percent) break;
        const int hi = end - percent > 2 ? HexDigit(percent[1]) : -1,
                  lo = hi >= 0 ? HexDigit(percent[2]) : -1;
        if (lo >= 0) {
            escaped |= hi;
            *o++ = char(hi * 16 + lo);
            s = percent + 3;
        } else {
            *o++ = '%';
            s = percent + 1;
        }
    }
    high = escaped >= 8;
    return size_t(o - out);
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
    std::string_view spriteName;
    while (lines.Next(scanned, ';')) {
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
