// Windows: the folder listed with FindFirstFileW, which gives each file's size.
#include "framework/core/folderlist.h"

#include <windows.h>

bool ListFolderFiles(const CString& dir, std::vector<FolderFile>& files)
{
    files.clear();
    CString pattern = dir;
    // The separator is added only where one is missing: "maps" gives "maps\*". An empty dir gives
    // "*", the current folder, where a leading backslash would mean the drive's root.
    if (!pattern.IsEmpty() && pattern[pattern.GetLength() - 1] != L'\\' &&
        pattern[pattern.GetLength() - 1] != L'/')
        pattern += L"\\";
    pattern += L"*";
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(pattern.GetString(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, 0);
    // Finding no match means the folder was read but holds nothing, which is success with an empty
    // list. Other errors give false.
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
        const uint64_t size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        files.push_back(FolderFile{CString(data.cFileName), size});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

bool IsPlainFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path.GetString());
    // The failure value has all bits set, so it is ruled out before the bits are read.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}
