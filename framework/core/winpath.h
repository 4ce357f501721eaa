#pragma once
// Windows path arithmetic, done without asking the system, so it is portable and
// tested natively.

#include "framework/core/cstring.h"

// The extended-length form of a Windows file path, which the system opens whatever
// its length: separators become '\', a relative path is put after `currentDir`,
// "." and ".." steps are resolved and repeated separators merged (the system does
// neither for this form; ".." never climbs above the drive or the share), and the
// result starts with "\\?\" ("\\?\C:\dir\file") or, for a network path, "\\?\UNC\"
// in place of the leading "\\" ("\\?\UNC\server\share\dir\file").
//
// A path already in that form, or a device path ("\\.\"), comes back unchanged.
// "\dir" takes the drive (or share) of currentDir; "D:dir" is put after currentDir
// when that is on drive D, else after "D:\". currentDir may itself be in the
// extended form. Empty when the path is empty, or needs currentDir and that is not
// an absolute path.
CString ExtendedLengthPath(const CString& path, const CString& currentDir);
