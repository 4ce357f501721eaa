#include "descriptor/descriptor.h"

#include <string_view>
#include <utility>

#include "descriptor/pages.h"
#include "descriptor/plistmark.h"
#include "framework/core/stdiofile.h"
#include "framework/core/utf8.h"
#include "formats/csssheet.h"
#include "formats/egretsheet.h"
#include "formats/gdxatlas.h"
#include "formats/godotsheet.h"
#include "formats/jsonreader.h"
#include "formats/unitysheet.h"
#include "formats/xmlatlas.h"
#include "plist/plistfile.h"
#include "plist/plistkeys.h"

namespace {

DescriptorRead Outcome(DescriptorRead::Status status, const std::string& what, const CString& path)
{
    DescriptorRead result;
    result.status = status;
    result.reason = what + ": " + EncodeUtf8(path);
    return result;
}

// Where the content starts: past a UTF-8 byte-order mark and white space.
size_t ContentStart(std::string_view bytes)
{
    size_t i = 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
    while (i < bytes.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
    return i;
}

// A reader of one further format, and whether it may read content that starts
// with this byte: each family looks only at content that can be of it.
struct FormatReader {
    FormatRead (*read)(const char* bytes, size_t size);
    bool (*takes)(unsigned char first);
};

bool JsonStart(unsigned char c)
{
    return c == '{';
}
bool XmlStart(unsigned char c)
{
    return c == '<' || c == 0xFF || c == 0xFE;  // '<', or UTF-16's byte-order mark
}
bool TextStart(unsigned char c)
{
    // Never markup: an XML declaration or an HTML page is no atlas page name.
    return c != '<' && c != '{' && c != '[';
}

// The further formats in the order they are tried. JSON ones that a plain JSON
// reading would take for sprites at 0 x 0 (Godot's textures with sprites, Egret's
// flat frames) come before the JSON reader; the text formats come last.
const FormatReader kBeforeJson[] = {
    {&ReadGodotSheet, &JsonStart},
    {&ReadEgretSheet, &JsonStart},
    {nullptr, nullptr},
};
const FormatReader kAfterJson[] = {
    {&ReadXmlAtlas, &XmlStart},
    {&ReadGdxAtlas, &TextStart},
    {&ReadUnitySheet, &TextStart},
    {&ReadCssSheet, &TextStart},
    {nullptr, nullptr},
};

// The first of `readers` that recognises the content: Read or Refused, or
// NotThisFormat when none does.
FormatRead TryFormats(const FormatReader* readers, std::string_view bytes, unsigned char first)
{
    for (const FormatReader* r = readers; r->read; ++r) {
        if (!r->takes(first)) continue;
        FormatRead read = r->read(bytes.data(), bytes.size());
        if (read.status != FormatRead::NotThisFormat) return read;
    }
    return FormatRead();
}

// The outcome of a further format's reader that recognised the file.
DescriptorRead FromFormat(FormatRead read, const CString& path)
{
    if (read.status == FormatRead::Refused)
        return Outcome(DescriptorRead::NotADescriptor, "refused, " + read.reason, path);
    DescriptorRead result;
    result.descriptor = std::move(read.descriptor);
    return result;
}

DescriptorRead ReadContent(std::string_view bytes, const CString& path, const std::string& imageName)
{
    const size_t start = ContentStart(bytes);
    const unsigned char first = start < bytes.size() ? static_cast<unsigned char>(bytes.data()[start]) : 0;

    // 1. Property lists: by keys when well-formed, else by line position, as far as
    //    that gives sprites.
    std::string whyNotKeys;
    const bool binary = IsBinaryPlist(bytes.data(), bytes.size());
    if (binary || HoldsPlistMark(bytes)) {
        PlistKeysResult keys = ReadPlistKeys(bytes.data(), bytes.size());
        if (keys.status == PlistKeysResult::Read) {
            if (!keys.hasFrames)
                return Outcome(DescriptorRead::NotADescriptor, "a property list without frames", path);
            DescriptorRead result;
            result.descriptor = std::move(keys.descriptor);
            return result;
        }
        if (keys.status == PlistKeysResult::Refused)
            return Outcome(DescriptorRead::NotADescriptor, "refused, " + keys.reason, path);
        DescriptorRead positional = ReadByLinePosition(path);
        if (positional.status != DescriptorRead::Read || positional.descriptor.SpriteCount() > 0)
            return positional;
        whyNotKeys = keys.reason;
    }

    // 2. The JSON family.
    if (JsonStart(first)) {
        FormatRead before = TryFormats(kBeforeJson, bytes, first);
        if (before.status != FormatRead::NotThisFormat) return FromFormat(std::move(before), path);
        JsonResult json = ReadJsonDescriptor(bytes.data(), bytes.size(), imageName);
        if (json.status == JsonResult::Read && json.hasFrames) {
            DescriptorRead result;
            result.descriptor = std::move(json.descriptor);
            return result;
        }
        if (json.status == JsonResult::Refused)
            return Outcome(DescriptorRead::NotADescriptor, "refused, " + json.reason, path);
        if (json.status == JsonResult::Read)
            return Outcome(DescriptorRead::NotADescriptor, "a JSON document without frames", path);
    }

    // 3. XML atlases, then the text formats.
    FormatRead other = TryFormats(kAfterJson, bytes, first);
    if (other.status != FormatRead::NotThisFormat) return FromFormat(std::move(other), path);

    DescriptorRead none = Outcome(DescriptorRead::NotADescriptor, "not a sprite-sheet descriptor", path);
    if (!whyNotKeys.empty()) none.reason += " (" + whyNotKeys + ")";
    return none;
}

DescriptorRead Read(const CString& path, const std::string& imageName)
{
    FileBytes bytes;
    switch (ReadFileBytes(path, bytes, kMaxDescriptorBytes)) {
        case FileRead::Ok:
            break;
        case FileRead::CannotOpen:
            return Outcome(DescriptorRead::CannotOpen, "cannot open", path);
        case FileRead::TooLarge:
            return Outcome(DescriptorRead::NotADescriptor, "refused, larger than 1 GiB", path);
        case FileRead::ReadFailed:
            return Outcome(DescriptorRead::Failed, "cannot read", path);
    }
    return ReadContent(std::string_view(bytes.data(), bytes.size()), path, imageName);
}

}  // namespace

Descriptor FromPositional(const CList<PNGCfg, PNGCfg>& records)
{
    Descriptor descriptor;
    descriptor.reader = DescriptorReader::Positional;
    descriptor.format = 2;
    descriptor.lastIsPseudoRecord = true;
    descriptor.sprites.reserve(size_t(records.GetCount()));
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        const PNGCfg& cfg = records.GetNext(pos);
        Sprite sprite;
        sprite.name = EncodeUtf8(cfg.strName);
        sprite.x = cfg.x;
        sprite.y = cfg.y;
        sprite.w = cfg.w;
        sprite.h = cfg.h;
        sprite.rotated = cfg.bRotated;
        descriptor.sprites.push_back(std::move(sprite));
    }
    return descriptor;
}

DescriptorRead ReadDescriptor(const CString& path, const std::string& imageName)
{
    try {
        DescriptorRead read = Read(path, imageName);
        if (!imageName.empty()) KeepPageOfImage(read.descriptor, imageName);
        return read;
    } catch (...) {
        // Memory ran out, or a line was longer than any string can be. The
        // reason is short enough to need no memory of its own.
        DescriptorRead result;
        result.status = DescriptorRead::Failed;
        result.reason = "out of memory";
        return result;
    }
}

DescriptorRead ReadDescriptorContent(const char* bytes, size_t size, const CString& path)
{
    try {
        return ReadContent(std::string_view(bytes ? bytes : "", bytes ? size : 0), path, std::string());
    } catch (...) {
        DescriptorRead result;
        result.status = DescriptorRead::Failed;
        result.reason = "out of memory";
        return result;
    }
}

DescriptorRead ReadByLinePosition(const CString& path)
{
    try {
        CPlistFile plist;
        plist.SetPath(path);
        if (!plist.Parse())
            return Outcome(plist.m_bOpened ? DescriptorRead::Failed : DescriptorRead::CannotOpen,
                           plist.m_bOpened ? "cannot read" : "cannot open", path);
        DescriptorRead result;
        result.descriptor = FromPositional(plist.m_cfgList);
        return result;
    } catch (...) {
        DescriptorRead result;
        result.status = DescriptorRead::Failed;
        result.reason = "out of memory";
        return result;
    }
}

