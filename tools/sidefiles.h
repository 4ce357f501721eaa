#pragma once
// Paths of the files the tools are given: sheets by their extension, and paths as
// the system opens them. Portable. (Which descriptor belongs to a sheet, and which
// image to a descriptor: descriptor/sheetfiles.h.)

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
