#pragma once
// The files of one folder, as the system lists them. Portable interface: <dirent.h>
// natively, FindFirstFileW on Windows (folderlist_win.cpp).

#include <cstdint>
#include <vector>

#include "framework/core/cstring.h"

struct FolderFile {
    CString name;       // the file's name within the folder
    uint64_t size = 0;  // bytes
};

// The regular files directly in folder `dir` (an empty `dir`: the current folder),
// in the system's order; subfolders and other entries are left out, and so are
// entries the system cannot say more of. False when the folder cannot be listed.
bool ListFolderFiles(const CString& dir, std::vector<FolderFile>& files);

// Whether `path` names a regular file (following symbolic links).
bool IsPlainFile(const CString& path);
