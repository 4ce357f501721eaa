#include "tools/listjson.h"

#include "tools/jsontext.h"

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

void AppendFrame(std::string& out, size_t index, const Sprite& s)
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
    out += s.rotated ? ", \"rotated\": true" : ", \"rotated\": false";
    if (s.trim) {
        out += ", \"trim\": {\"sourceW\": ";
        AppendJsonInt(out, s.trim->sourceW);
        out += ", \"sourceH\": ";
        AppendJsonInt(out, s.trim->sourceH);
        out += ", \"left\": ";
        AppendJsonInt(out, s.trim->left);
        out += ", \"top\": ";
        AppendJsonInt(out, s.trim->top);
        out += '}';
    }
    out += ", \"aliases\": [";
    for (size_t a = 0; a < s.aliases.size(); ++a) {
        if (a > 0) out += ", ";
        AppendJsonString(out, s.aliases[a]);
    }
    out += "]}";
}

}  // namespace

void AppendDescriptorJson(std::string& out, const std::string& descriptorFile, const Descriptor& descriptor,
                          bool all, const std::optional<ListedSheet>& sheet)
{
    const size_t frames = all ? descriptor.sprites.size() : descriptor.SpriteCount();
    size_t room = 256 + descriptorFile.size() + (sheet ? sheet->file.size() : 0);
    for (size_t i = 0; i < frames; ++i) room += descriptor.sprites[i].name.size() + 200;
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
    out += ",\n  \"frames\": [";
    for (size_t i = 0; i < frames; ++i) {
        out += i > 0 ? ",\n" : "\n";
        AppendFrame(out, i, descriptor.sprites[i]);
    }
    out += frames > 0 ? "\n  ]\n}\n" : "]\n}\n";
}
