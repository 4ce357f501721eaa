/*
 * Reads a descriptor file with CPlistFile and converts its record list into sprites with UTF-8
 * names. ReadDescriptor does all of this inside one try block, so a failed parse and an exception
 * both come back as a status with a reason.
 */
#include "plist/descriptor.h"

#include <utility>

#include "framework/core/utf8.h"
#include "plist/plistfile.h"

Descriptor FromPositional(const CList<PNGCfg, PNGCfg>& records)
{
    Descriptor descriptor;
    descriptor.reader = DescriptorReader::Positional;
    descriptor.format = 2;
    // Set whatever the count, so the flag alone does not prove that a last record exists.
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

DescriptorRead ReadDescriptor(const CString& path)
{
    DescriptorRead result;
    try {
        CPlistFile plist;
        plist.SetPath(path);
        if (!plist.Parse()) {
            // Parse reports only failure; m_bOpened tells whether the file was opened. Records
            // read before the failure are not passed on.
            result.status = plist.m_bOpened ? DescriptorRead::Failed : DescriptorRead::CannotOpen;
            result.reason = plist.m_bOpened ? "cannot read " : "cannot open ";
            result.reason += EncodeUtf8(path);
            return result;
        }
        result.descriptor = FromPositional(plist.m_cfgList);
    } catch (...) {
        // Memory ran out, or a line was longer than any string can be. The
        // reason is short enough to need no memory of its own.
        result = DescriptorRead();
        // Set on a fresh result, so no partly built descriptor or reason survives.
        result.status = DescriptorRead::Failed;
        result.reason = "out of memory";
    }
    return result;
}
