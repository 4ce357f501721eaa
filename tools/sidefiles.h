#pragma once
// The files that belong together: a sheet NAME.png and its descriptor NAME.plist or
// NAME.json beside it. Portable.

#include "framework/core/cstring.h"

// Whether `path` ends in ".png", in any letter case.
bool IsPngPath(const CString& path);

// `path` with its extension (from the last '.' of its last component on) replaced
// by `extension` (".png"); appended when the last component has no '.'.
CString WithExtension(const CString& path, const wchar_t* extension);

// `path` as the system opens it whatever its length: on Windows its extended-length
// form (framework/core/winpath.h); elsewhere the path itself.
CString OpenablePath(const CString& path);

// Whether `path` names a regular file.
bool IsRegularFile(const CString& path);

// The descriptor of the sheet at `pngPath`, as the window picks it: NAME.plist
// when it is there, else NAME.json when it is there, else empty.
CString DescriptorBesideSheet(const CString& pngPath);
