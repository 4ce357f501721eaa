#include "formats/unitysheet.h"

#include <climits>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "formats/textscan.h"

namespace {

using textscan::Trim;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name with every %XX replaced by its byte; a '%' without two hex digits after
// it stands for itself.
std::string Unescape(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size()) {
            const int hi = HexDigit(name[i + 1]), lo = HexDigit(name[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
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
    auto refused = [&](size_t line, const std::string& what) {
        return Outcome(FormatRead::Refused, "line " + std::to_string(line) + ": " + what);
    };

    textscan::Lines lines(text);
    std::string_view raw;
    while (lines.Next(raw)) {
        const size_t number = lines.Number();
        const std::string_view line = Trim(raw);
        if (line.empty()) continue;
        if (first && line[0] != '#' && line[0] != ':') return Outcome(FormatRead::NotThisFormat);
        first = false;
        if (textscan::HasControl(line))
            return recognised ? refused(number, "a control character") : Outcome(FormatRead::NotThisFormat);
        if (line[0] == '#') continue;
        if (line[0] == ':') {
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
        // A sprite line.
        if (line.find('<') != std::string_view::npos || !recognised) return Outcome(FormatRead::NotThisFormat);
        const size_t semi = line.find(';');
        if (semi == std::string_view::npos) return refused(number, "expected name;x;y;w;h");
        const std::string_view name = Trim(line.substr(0, semi));
        std::string_view rest = line.substr(semi + 1);
        int v[4];
        for (int i = 0; i < 4; ++i) {
            const size_t cut = rest.find(';');
            if (i < 3 && cut == std::string_view::npos) return refused(number, "expected name;x;y;w;h");
            if (!textscan::ParseInt(rest.substr(0, cut), v[i])) return refused(number, "expected name;x;y;w;h");
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
        if (name.size() > textscan::kMaxName)
            return refused(number, "a sprite name is " + std::to_string(name.size()) + " bytes long; at most " +
                                       std::to_string(textscan::kMaxName) + " are read");
        Sprite s;
        s.name = name.find('%') == std::string_view::npos ? std::string(name) : Unescape(name);
        if (!textscan::IsUtf8(s.name)) return refused(number, "the sprite name is not UTF-8");
        s.x = v[0];
        s.y = v[1];  // from the bottom until the sheet's height is known
        s.w = v[2];
        s.h = v[3];
        d.sprites.push_back(std::move(s));
    }
    if (!recognised) return Outcome(FormatRead::NotThisFormat);
    if (!hasSize) return Outcome(FormatRead::Refused, "no :size= header: the sprites' places cannot be known");
    for (Sprite& s : d.sprites) {
        const long long top = (long long)sheetH - s.y - s.h;
        s.y = top > INT_MAX ? INT_MAX : top < INT_MIN ? INT_MIN : int(top);
    }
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
