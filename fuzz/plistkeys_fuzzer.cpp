// libFuzzer target for the reader by keys and its pull reader of XML.
//
// Every input is read three ways, each checked besides the sanitizers:
//  - the pull reader alone: its events keep to its bounds (depth, name length),
//    tags pair up, and once it has ended or failed it stays so; with white space
//    between elements left out, leaves read whole (NextLeaf) give the events that
//    Next gives one by one, the same error included;
//  - ReadPlistKeys: a result is Read with no reason, or carries a reason and no
//    sprites;
//  - a round trip: the sprites of a file that reads are written as a format-3
//    descriptor (names and aliases escaped; a layout and an encoding picked by the
//    input) and read back as the same sprites.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plistkeys.h"
#include "plist/xmlpull.h"
#include "tests/unit/plist/plistwriter.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

void CheckPullReader(const char* data, size_t size)
{
    XmlPull xml(data, size);
    std::vector<std::string> open;
    for (size_t events = 0;; ++events) {
        // Every event but the last consumes at least one byte (after UTF-16 conversion,
        // at most 3/2 as many).
        Check(events <= 2 * size + 2, "more events than bytes");
        const XmlPull::Event e = xml.Next();
        if (e == XmlPull::StartElement) {
            Check(!xml.Name().empty() && xml.Name().size() <= XmlPull::kMaxNameBytes, "element name length");
            open.emplace_back(xml.Name());
            Check(xml.Depth() == int(open.size()) && xml.Depth() <= XmlPull::kMaxDepth,
                  "depth after a start");
        } else if (e == XmlPull::EndElement) {
            Check(!open.empty() && open.back() == xml.Name(), "end tag pairs with its start");
            open.pop_back();
            Check(xml.Depth() == int(open.size()), "depth after an end");
        } else if (e == XmlPull::Characters) {
            Check(!open.empty(), "text outside the root");
        } else if (e == XmlPull::EndDocument) {
            Check(open.empty() && xml.ErrorKind() == XmlPull::None, "a clean end");
            Check(xml.Next() == XmlPull::EndDocument, "the end stays");
            return;
        } else {
            Check(xml.ErrorKind() != XmlPull::None && !xml.ErrorMessage().empty(), "an error says why");
            Check(xml.Next() == XmlPull::Error, "the error stays");
            return;
        }
    }
}

// The events with white space between elements left out, as one string; with
// `leaves`, NextLeaf is tried before each Next and a leaf it reads is written as its
// events would be.
std::string SkippingEvents(const char* data, size_t size, bool leaves)
{
    XmlPull xml(data, size);
    xml.SkipWhitespaceBetweenElements(true);
    std::string out;
    for (size_t events = 0; events <= 2 * size + 2; ++events) {
        std::string_view name, text;
        if (leaves && xml.NextLeaf(name, text)) {
            out.append("<").append(name).append(">");
            if (!text.empty()) out.append("[").append(text).append("]");
            out.append("</").append(name).append(">");
            continue;
        }
        switch (xml.Next()) {
            case XmlPull::StartElement:
                out.append("<").append(xml.Name()).append(">");
                break;
            case XmlPull::EndElement:
                out.append("</").append(xml.Name()).append(">");
                break;
            case XmlPull::Characters:
                out.append("[").append(xml.Text()).append("]");
                break;
            case XmlPull::EndDocument:
                return out + "$";
            case XmlPull::Error:
                return out + "!" + xml.ErrorMessage();
        }
    }
    return out + " (no end)";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* data = reinterpret_cast<const char*>(bytes);
    CheckPullReader(data, size);
    Check(SkippingEvents(data, size, true) == SkippingEvents(data, size, false), "leaves read whole");

    const PlistKeysResult r = ReadPlistKeys(data, size);
    Check(r.descriptor.reader == DescriptorReader::PlistKeys, "reader");
    Check(!r.descriptor.lastIsPseudoRecord, "no pseudo-record");
    if (r.status != PlistKeysResult::Read) {
        Check(!r.reason.empty(), "a failure says why");
        Check(r.descriptor.sprites.empty() && !r.hasFrames, "a failure yields nothing");
        return 0;
    }
    Check(r.reason.empty(), "no reason when read");
    Check(r.hasFrames || r.descriptor.sprites.empty(), "sprites only from a frames dict");

    // Round trip through the writer.
    plistwriter::Layout layout;
    switch (size % 3) {
        case 0:
            break;
        case 1:
            layout.eol = "\r\n";
            layout.indent = "    ";
            layout.reverseKeys = layout.metadataFirst = true;
            break;
        default:
            layout.eol = layout.indent = "";
            break;
    }
    std::string text = plistwriter::WriteFormat3(r.descriptor.sprites, layout);
    if (size % 4 == 1) text = plistwriter::ToUtf16(text, (size / 4) % 2 == 1);
    const PlistKeysResult back = ReadPlistKeys(text.data(), text.size());
    Check(back.status == PlistKeysResult::Read, "written sprites read back");
    Check(back.hasFrames && back.descriptor.format == 3, "written descriptor is format 3");
    Check(back.descriptor.sprites.size() == r.descriptor.sprites.size(), "round trip count");
    for (size_t i = 0; i < back.descriptor.sprites.size(); ++i)
        Check(back.descriptor.sprites[i] == r.descriptor.sprites[i], "round trip sprite");
    return 0;
}
