/*
 * Builds one JSON document by appending text straight onto the caller's string. There is no tree
 * of values in between, so the order of the appends is the order of the keys. AppendDescriptorJson
 * reserves room, writes the fields of the whole descriptor, then has AppendFrame write one object
 * per listed sprite. Text taken from the descriptor goes through AppendJsonString, which quotes
 * and escapes it. The fixed words of ReaderName and DirectionName go in raw between hand-written
 * quotes, so they must hold nothing that JSON escapes.
 */
#include "tools/listjson.h"

#include "tools/jsontext.h"

// The switch has no default, so a compiler that warns of unhandled enumerators can point at a
// reader without a name; a value outside the list gives the empty string.
const char* ReaderName(DescriptorReader reader)
{
    switch (reader) {
        case DescriptorReader::Positional:
            return "positional";
        case DescriptorReader::PlistKeys:
            return "plist";
        case DescriptorReader::Json:
            return "json";
        case DescriptorReader::Starling:
            return "starling";
        case DescriptorReader::XmlGeneric:
            return "xml";
        case DescriptorReader::UIKit:
            return "uikit";
        case DescriptorReader::LibGdx:
            return "libgdx";
        case DescriptorReader::Unity:
            return "unity";
        case DescriptorReader::Godot:
            return "godot";
        case DescriptorReader::Egret2D:
            return "egret2d";
        case DescriptorReader::Aseprite:
            return "aseprite";
        case DescriptorReader::Paper2D:
            return "paper2d";
        case DescriptorReader::Css:
            return "css";
    }
    return "";
}

namespace {

// `index` is the sprite's place in d.sprites. The descriptor comes along because its flags decide
// between a value and null, and because its pages hold the image names.
void AppendFrame(std::string& out, size_t index, const Sprite& s, const Descriptor& d)
{
    out += "    {\"index\": ";
    AppendJsonInt(out, (long long)index);
    out += ", \"name\": ";
    AppendJsonString(out, s.name);
    out += ", \"x\": ";
    AppendJsonInt(out, s.x);
    out += ", \"y\": ";
    AppendJsonInt(out, s.y);
    out += ", \"w\": ";
    AppendJsonInt(out, s.w);
    out += ", \"h\": ";
    AppendJsonInt(out, s.h);
    // A format that cannot say a sprite is rotated says nothing of it: null.
    if (!d.statesRotation)
        out += ", \"rotated\": null";
    else
        out += s.rotated ? ", \"rotated\": true" : ", \"rotated\": false";
    // A trim that is present is written whatever statesSourceSize says. With sourceStated false,
    // left 3 and top 5 it reads {"sourceW": null, "sourceH": null, "left": 3, "top": 5}.
    if (s.trim) {
        const bool stated = s.trim->sourceStated;
        out += ", \"trim\": {\"sourceW\": ";
        if (stated)
            AppendJsonInt(out, s.trim->sourceW);
        else
            out += "null";
        out += ", \"sourceH\": ";
        if (stated)
            AppendJsonInt(out, s.trim->sourceH);
        else
            out += "null";
        out += ", \"left\": ";
        AppendJsonInt(out, s.trim->left);
        out += ", \"top\": ";
        AppendJsonInt(out, s.trim->top);
        out += '}';
    } else if (!d.statesSourceSize) {
        out += ", \"trim\": null";
    }
    out += ", \"aliases\": [";
    for (size_t a = 0; a < s.aliases.size(); ++a) {
        if (a > 0) out += ", ";
        AppendJsonString(out, s.aliases[a]);
    }
    out += "]";
    if (!d.statesRotation)
        out += ", \"counterClockwise\": null";
    else
        out += s.counterClockwise ? ", \"counterClockwise\": true" : ", \"counterClockwise\": false";
    out += ", \"page\": ";
    AppendJsonInt(out, s.page);
    out += ", \"image\": ";
    // The sign is tested before the cast, as size_t(-1) would be a huge index. With an empty page
    // list, page 0 fails 0 < 0 and gives null.
    if (s.page >= 0 && size_t(s.page) < d.pages.size() && !d.pages[size_t(s.page)].image.empty())
        AppendJsonString(out, d.pages[size_t(s.page)].image);
    else
        out += "null";
    out += ", \"sequence\": ";
    // A negative index means no sequence; 0 is a valid number in one. The duration below follows
    // the same rule: 0 is printed, a negative value becomes null.
    if (s.index >= 0) {
        out += "{\"name\": ";
        AppendJsonString(out, s.sequence);
        out += ", \"index\": ";
        AppendJsonInt(out, s.index);
        out += '}';
    } else {
        out += "null";
    }
    out += ", \"duration\": ";
    if (s.durationMs >= 0)
        AppendJsonInt(out, s.durationMs);
    else
        out += "null";
    out += '}';
}

// A value outside the enumeration comes out as "forward", so the document holds one of the four
// words in any case.
const char* DirectionName(FrameTag::Direction direction)
{
    switch (direction) {
        case FrameTag::Forward:
            return "forward";
        case FrameTag::Reverse:
            return "reverse";
        case FrameTag::PingPong:
            return "pingpong";
        case FrameTag::PingPongReverse:
            return "pingpong_reverse";
    }
    return "forward";
}

}  // namespace

void AppendDescriptorJson(std::string& out, const std::string& descriptorFile, const Descriptor& descriptor,
                          bool all, const std::optional<ListedSheet>& sheet)
{
    const size_t frames = all ? descriptor.sprites.size() : descriptor.SpriteCount();
    // An estimate, not a limit: long aliases or image names just make the string grow. Two frames
    // with names of 10 bytes add 2 * (20 + 300) = 640 to the 256 and the file names.
    size_t room = 256 + descriptorFile.size() + (sheet ? sheet->file.size() : 0);
    for (size_t i = 0; i < frames; ++i) room += descriptor.sprites[i].name.size() * 2 + 300;
    out.reserve(out.size() + room);

    out += "{\n  \"descriptor\": ";
    AppendJsonString(out, descriptorFile);
    out += ",\n  \"reader\": \"";
    out += ReaderName(descriptor.reader);
    out += "\",\n  \"format\": ";
    AppendJsonInt(out, descriptor.format);
    out += ",\n  \"sheet\": ";
    if (sheet) {
        out += "{\"file\": ";
        AppendJsonString(out, sheet->file);
        out += ", \"w\": ";
        AppendJsonInt(out, sheet->w);
        out += ", \"h\": ";
        AppendJsonInt(out, sheet->h);
        out += '}';
    } else {
        out += "null";
    }
    out += ",\n  \"pages\": [";
    for (size_t i = 0; i < descriptor.pages.size(); ++i) {
        const DescriptorPage& page = descriptor.pages[i];
        out += i > 0 ? ", {\"image\": " : "{\"image\": ";
        AppendJsonString(out, page.image);
        out += ", \"w\": ";
        AppendJsonInt(out, page.w);
        out += ", \"h\": ";
        AppendJsonInt(out, page.h);
        out += '}';
    }
    out += "],\n  \"frameTags\": [";
    for (size_t i = 0; i < descriptor.frameTags.size(); ++i) {
        const FrameTag& tag = descriptor.frameTags[i];
        out += i > 0 ? ", {\"name\": " : "{\"name\": ";
        AppendJsonString(out, tag.name);
        out += ", \"from\": ";
        AppendJsonInt(out, tag.from);
        out += ", \"to\": ";
        AppendJsonInt(out, tag.to);
        out += ", \"direction\": \"";
        out += DirectionName(tag.direction);
        out += "\"}";
    }
    out += "]";
    out += ",\n  \"frames\": [";
    for (size_t i = 0; i < frames; ++i) {
        // The separator goes before a frame, not after it, since JSON allows no comma after the
        // last element. An empty list closes on the same line as its opening bracket.
        out += i > 0 ? ",\n" : "\n";
        AppendFrame(out, i, descriptor.sprites[i], descriptor);
    }
    out += frames > 0 ? "\n  ]\n}\n" : "]\n}\n";
}
