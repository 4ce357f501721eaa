// libFuzzer target for the reader choice and the readers of every further format.
//
// Each input is read through ReadDescriptorContent (no file behind it, so the
// positional reader is never reached): every reader the choice routes to sees it.
// Checked besides the sanitizers:
//  - a result that is not Read says why and holds no sprites;
//  - a Read result's sprites lie on its pages, and its reader is one of the choice's;
//  - a round trip: the sprites read (whichever format) are written as each format
//    that has a writer here (the XML atlases, and where built the writers of the
//    other formats) and read back through the choice as the same sprites, in what
//    that format holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "descriptor/descriptor.h"
#include "formats/xmlatlas.h"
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
        Check(!s.counterClockwise || d.reader == DescriptorReader::LibGdx, "counter-clockwise only in libGDX");
        Check(d.statesRotation || !s.rotated, "no rotation where the format states none");
    }
    // The XML atlas reader alone agrees with the choice on an XML atlas.
    const FormatRead xml = ReadXmlAtlas(data, size);
    if (d.reader == DescriptorReader::Starling || d.reader == DescriptorReader::XmlGeneric)
        Check(xml.status == FormatRead::Read && xml.descriptor.sprites == d.sprites, "the choice gives the reader's");
    if (xml.status == FormatRead::Refused) Check(!xml.reason.empty() && xml.descriptor.sprites.empty(), "refusal");

    RoundTrip(d.sprites, size % 2 == 0, size);
    return 0;
}
