// libFuzzer target for the reader choice and the readers of every further format.
//
// Each input is read through ReadDescriptorContent (no file behind it, so the
// positional reader is never reached): every reader the choice routes to sees it.
// Checked besides the sanitizers:
//  - a result that is not Read says why and holds no sprites;
//  - a Read result's sprites lie on its pages, and its reader is one of the choice's;
//  - a round trip: the sprites read (whichever format) are written as an XML atlas
//    and as each further format (tests/support/formatwriters.h; a writer declines
//    what its format cannot spell) and read back through the choice as the same
//    sprites, in what that format holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "descriptor/descriptor.h"
#include "formats/xmlatlas.h"
#include "tests/support/formatwriters.h"
#include "tests/support/xmlatlaswriter.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

const CString& NoFile()
{
    static const CString path(L"/nonexistent/lumbrack-fuzz-input");
    return path;
}

// Written as an XML atlas and read back through the choice: the same sprites.
void RoundTrip(const std::vector<Sprite>& read, bool starling, size_t seed)
{
    std::vector<Sprite> held;
    for (const Sprite& s : read)
        if (xmlatlaswriter::NameFits(s.name)) held.push_back(xmlatlaswriter::Held(s));
    if (held.empty()) return;
    const std::string text = starling ? xmlatlaswriter::WriteStarling(held) : xmlatlaswriter::WriteGeneric(held);
    const DescriptorRead back = ReadDescriptorContent(text.data(), text.size(), NoFile());
    Check(back.status == DescriptorRead::Read, "written atlas reads back");
    Check(back.descriptor.reader == (starling ? DescriptorReader::Starling : DescriptorReader::XmlGeneric),
          "written atlas read by its reader");
    Check(back.descriptor.sprites.size() == held.size(), "round trip count");
    for (size_t i = 0; i < held.size(); ++i) Check(back.descriptor.sprites[i] == held[i], "round trip sprite");
    (void)seed;
}

// Written in each further format that can spell it and read back through the
// choice: that format's reader, and the records as that format holds them.
void RoundTripFurther(const Descriptor& read)
{
    using formatwriters::Format;
    // A sheet without sprites has no form of its own in most of these formats (no
    // rule, no texture entry): there is nothing to carry over.
    if (read.sprites.empty()) return;
    // Numbers kept small enough for every format's arithmetic (Unity counts y from
    // the bottom of the sheet).
    auto keep = [](int v) { return v > (1 << 20) ? (1 << 20) : v < -(1 << 20) ? -(1 << 20) : v; };
    Descriptor d = read;
    for (Sprite& s : d.sprites) {
        s.x = keep(s.x);
        s.y = keep(s.y);
        s.w = keep(s.w);
        s.h = keep(s.h);
        if (s.trim) {
            s.trim->sourceW = keep(s.trim->sourceW);
            s.trim->sourceH = keep(s.trim->sourceH);
            s.trim->left = keep(s.trim->left);
            s.trim->top = keep(s.trim->top);
        }
        s.index = -1;  // a sequence is libGDX's alone: its name is NAME_INDEX
        s.sequence.clear();
    }
    for (DescriptorPage& p : d.pages) {
        p.w = keep(p.w);
        p.h = keep(p.h);
    }
    const struct {
        Format format;
        DescriptorReader reader;
    } formats[] = {
        {Format::GdxOlder, DescriptorReader::LibGdx}, {Format::GdxNewer, DescriptorReader::LibGdx},
        {Format::Unity, DescriptorReader::Unity},     {Format::Css, DescriptorReader::Css},
        {Format::Godot, DescriptorReader::Godot},     {Format::Egret, DescriptorReader::Egret2D},
    };
    for (const auto& f : formats) {
        const std::optional<std::string> text = formatwriters::Write(d, f.format);
        if (!text) continue;
        const DescriptorRead back = ReadDescriptorContent(text->data(), text->size(), NoFile());
        if (back.status != DescriptorRead::Read || back.descriptor.reader != f.reader ||
            !(back.descriptor.sprites == formatwriters::Representable(d, f.format).sprites)) {
            std::fprintf(stderr, "%s:\n%s\n-> %s\n", formatwriters::FormatName(f.format), text->c_str(),
                         back.reason.c_str());
            Check(false, "a further format's round trip");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* data = reinterpret_cast<const char*>(bytes);
    const DescriptorRead r = ReadDescriptorContent(data, size, NoFile());
    if (r.status != DescriptorRead::Read) {
        Check(!r.reason.empty(), "a failure says why");
        Check(r.descriptor.sprites.empty(), "a failure yields no sprites");
        return 0;
    }
    Check(r.reason.empty(), "no reason when read");
    const Descriptor& d = r.descriptor;
    Check(d.reader != DescriptorReader::Positional, "no positional reading without a file");
    for (const Sprite& s : d.sprites) {
        Check(s.page >= 0 && (d.pages.empty() ? s.page == 0 : size_t(s.page) < d.pages.size()),
              "a sprite lies on a page");
        Check(!s.counterClockwise || d.reader == DescriptorReader::LibGdx || d.reader == DescriptorReader::Css,
              "counter-clockwise only in libGDX and CSS");
        Check(d.statesRotation || !s.rotated, "no rotation where the format states none");
    }
    // The XML atlas reader alone agrees with the choice on an XML atlas.
    const FormatRead xml = ReadXmlAtlas(data, size);
    if (d.reader == DescriptorReader::Starling || d.reader == DescriptorReader::XmlGeneric)
        Check(xml.status == FormatRead::Read && xml.descriptor.sprites == d.sprites, "the choice gives the reader's");
    if (xml.status == FormatRead::Refused) Check(!xml.reason.empty() && xml.descriptor.sprites.empty(), "refusal");

    RoundTrip(d.sprites, size % 2 == 0, size);
    RoundTripFurther(d);
    return 0;
}
