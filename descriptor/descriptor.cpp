#include "descriptor/descriptor.h"

#include <utility>

#include "framework/core/stdiofile.h"
#include "framework/core/utf8.h"
#include "formats/jsonreader.h"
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

// The file by line position; sprites or nothing.
DescriptorRead ReadPositional(const CString& path, const std::string& whyNotKeys)
{
    DescriptorRead result = ReadByLinePosition(path);
    if (result.status == DescriptorRead::Read && result.descriptor.SpriteCount() == 0) {
        result = Outcome(DescriptorRead::NotADescriptor, "not a sprite-sheet descriptor", path);
        if (!whyNotKeys.empty()) result.reason += " (" + whyNotKeys + ")";
    }
    return result;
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

    // Neither a property list nor JSON: the rows the packing tool's layout gives
    // by line position, if any.
    bytes = FileBytes();
    return ReadPositional(path, keys.reason);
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
        return Read(path, imageName);
    } catch (...) {
        // Memory ran out, or a line was longer than any string can be. The
        // reason is short enough to need no memory of its own.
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

DescriptorRead ReadSheetDescriptor(const CString& plistPath, const CString& pngName)
{
    DescriptorRead plist = ReadDescriptor(plistPath);
    if (plist.status != DescriptorRead::CannotOpen || plistPath.GetLength() < 5) return plist;
    try {
        const CString jsonPath = plistPath.Left(plistPath.GetLength() - 5) + L"json";
        DescriptorRead json = ReadDescriptor(jsonPath, EncodeUtf8(pngName));
        return json.status == DescriptorRead::CannotOpen ? plist : json;
    } catch (...) {
        return plist;
    }
}
