// libFuzzer target for the readers of the further formats: libGDX / Spine atlases,
// Unity sheets, CSS sprite rules, Godot and Egret2D JSON.
//
// The first input byte picks the reader; the rest is the file. Besides the
// sanitizers, every run checks:
//  - the result's own rules: a reason exactly when refused, no records unless read,
//    every sprite on a page the descriptor names, names within their bound and
//    UTF-8, no turn where the format states none, no trim where it states no source
//    size, a counter-clockwise flag only on a turned sprite;
//  - a round trip: the records read, written again in the same format (both
//    syntaxes for libGDX) and read back, are the same in what the format holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/csssheet.h"
#include "formats/egretsheet.h"
#include "formats/gdxatlas.h"
#include "formats/godotsheet.h"
#include "formats/textscan.h"
#include "formats/unitysheet.h"
#include "tests/support/formatwriters.h"

namespace {

using formatwriters::Format;

[[noreturn]] void Fail(const char* reader, const char* what, const FormatRead& r)
{
    std::fprintf(stderr, "textformats fuzzer, %s: %s (status %d, reason \"%s\", %zu records)\n", reader, what,
                 int(r.status), r.reason.c_str(), r.descriptor.sprites.size());
    std::abort();
}

struct Reader {
    const char* name;
    FormatRead (*read)(const char*, size_t);
    Format formats[2];
    int formatCount;
};

const Reader kReaders[] = {
    {"libGDX", ReadGdxAtlas, {Format::GdxOlder, Format::GdxNewer}, 2},
    {"Unity", ReadUnitySheet, {Format::Unity, Format::Unity}, 1},
    {"CSS", ReadCssSheet, {Format::Css, Format::Css}, 1},
    {"Godot", ReadGodotSheet, {Format::Godot, Format::Godot}, 1},
    {"Egret2D", ReadEgretSheet, {Format::Egret, Format::Egret}, 1},
};

void CheckRules(const Reader& reader, const FormatRead& r)
{
    if (r.status != FormatRead::Read) {
        if (!r.descriptor.sprites.empty()) Fail(reader.name, "records without a reading", r);
        if ((r.status == FormatRead::Refused) == r.reason.empty()) Fail(reader.name, "reason and status disagree", r);
        return;
    }
    if (!r.reason.empty()) Fail(reader.name, "a reason with a reading", r);
    const Descriptor& d = r.descriptor;
    for (const Sprite& s : d.sprites) {
        if (s.page < 0 || size_t(s.page) >= d.pages.size()) Fail(reader.name, "a sprite on no page", r);
        if (s.name.size() > textscan::kMaxName + 12) Fail(reader.name, "a name beyond the bound", r);
        if (!textscan::IsUtf8(s.name)) Fail(reader.name, "a name that is not UTF-8", r);
        if (s.rotated && !d.statesRotation) Fail(reader.name, "a turn the format cannot state", r);
        if (s.counterClockwise && !s.rotated) Fail(reader.name, "counter-clockwise without a turn", r);
        if (s.trim && !d.statesSourceSize && s.trim->sourceStated) Fail(reader.name, "a source size not stated", r);
        if (s.index >= 0 && s.name != s.sequence + "_" + std::to_string(s.index))
            Fail(reader.name, "an index that is not in the name", r);
    }
}

void CheckRoundTrip(const Reader& reader, const FormatRead& first)
{
    for (int i = 0; i < reader.formatCount; ++i) {
        const Format format = reader.formats[i];
        const std::optional<std::string> text = formatwriters::Write(first.descriptor, format);
        if (!text) continue;  // records the format cannot spell (a name its writer refuses)
        const FormatRead again = reader.read(text->data(), text->size());
        if (again.status != FormatRead::Read) {
            std::fprintf(stderr, "written:\n%s\n", text->c_str());
            Fail(reader.name, "what was written does not read back", again);
        }
        const Descriptor want = formatwriters::Representable(first.descriptor, format);
        if (!(again.descriptor.sprites == want.sprites) || !(again.descriptor.pages == want.pages)) {
            std::fprintf(stderr, "written (%s):\n%s\n", formatwriters::FormatName(format), text->c_str());
            Fail(reader.name, "read back not the same", again);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const Reader& reader = kReaders[data[0] % (sizeof kReaders / sizeof kReaders[0])];
    const FormatRead r = reader.read(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckRules(reader, r);
    if (r.status == FormatRead::Read) CheckRoundTrip(reader, r);
    return 0;
}
