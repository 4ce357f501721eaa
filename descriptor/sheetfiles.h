#pragma once
// The files that belong together: a sheet image and the descriptor that describes
// it, found from either. Portable; the window and the tools both use it.
//
// From a sheet NAME.png (FindForSheet):
//  1. NAME.plist beside it, when there is such a file (whatever it holds, as the
//     window has always read it);
//  2. else the first of NAME.json, .xml, .atlas, .tpsheet, .tpset, .paper2dsprites,
//     .css beside it that a reader reads;
//  3. else a descriptor in the same folder one of whose pages (or whose one image)
//     has the sheet's file name: the folder's files with those extensions, in the
//     byte order of their UTF-8 names (the same answer on every system), the first
//     kMaxFolderCandidates of them, each read only when it has at most
//     kMaxCandidateBytes.
// The page is the one whose image has the sheet's file name, else the first.
//
// From a descriptor (FindForDescriptor): the image of the page asked for (the
// first by default), resolved beside the descriptor: the path as the descriptor
// writes it, then its bare file name, then (when it names none, or neither is there)
// NAME.png.
//
// Extensions are compared without regard to ASCII letter case.

#include <cstdint>
#include <string>

#include "descriptor/descriptor.h"
#include "framework/core/cstring.h"

// The extensions a descriptor may have: NAME.plist first, then those tried beside a
// sheet in this order.
constexpr const wchar_t* kDescriptorExtensions[] = {L".plist", L".json",  L".xml",   L".atlas",
                                                    L".tpsheet", L".tpset", L".paper2dsprites", L".css"};

constexpr size_t kMaxFolderCandidates = 64;
constexpr uint64_t kMaxCandidateBytes = uint64_t(16) << 20;

struct SheetFiles {
    enum Status {
        Found,         // descriptorPath and imagePath are files; `read` holds the descriptor
        NoDescriptor,  // from a sheet: no descriptor was found (`reason` says where it looked)
        NoImage,       // from a descriptor: it was read, but its page's image is not there
                       // (imagePath is where it was looked for last)
        Unreadable,    // the descriptor cannot be read (`read` says why)
    };
    Status status = NoDescriptor;
    CString descriptorPath;
    CString imagePath;
    int page = 0;         // the page of the descriptor the image is
    DescriptorRead read;  // the descriptor as read, every page
    std::string reason;   // English, when not Found
};

SheetFiles FindForSheet(const CString& sheetPath);
SheetFiles FindForDescriptor(const CString& descriptorPath, int page = 0);

// The descriptor a window shows with a sheet: `plistPath` itself when it is a file
// (a descriptor the user chose, or the sheet's NAME.plist), else what FindForSheet
// finds for the sheet `pngName` in the folder of `plistPath`. Of a descriptor of
// several pages, the sprites of the page of `pngName` alone (else of its first).
// `path` of the result names the file read; CannotOpen when none was found.
DescriptorRead ReadSheetDescriptor(const CString& plistPath, const CString& pngName);

// Whether the path's extension is one a descriptor may have (.plist, .json, .xml,
// .atlas, .tpsheet, .tpset, .paper2dsprites, .css), in any letter case.
bool HasDescriptorExtension(const CString& path);

// Where a page's image is looked for, in order (see FindForDescriptor): beside the
// descriptor at `descriptorPath`, for the image the descriptor names as `image`.
std::vector<CString> ImageCandidates(const CString& descriptorPath, const std::string& image);
