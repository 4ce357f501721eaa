// POSIX: the folder listed with <dirent.h>, each entry looked at with stat.
#include "framework/core/folderlist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "framework/core/utf8.h"

bool ListFolderFiles(const CString& dir, std::vector<FolderFile>& files)
{
    // Cleared before opening, so a failed call leaves no old entries behind.
    files.clear();
    std::string folder = dir.IsEmpty() ? std::string(".") : EncodeUtf8(dir);
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    // The folder is not empty here, since opendir fails on an empty path. "/" stays as it is and
    // "maps" becomes "maps/".
    if (folder.back() != '/') folder += '/';
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows symbolic links: a link to a regular file is listed, a dangling one is
        // skipped.
        if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back(FolderFile{FromUtf8(name.c_str()), uint64_t(st.st_size)});
    }
    closedir(d);
    return true;
}

bool IsPlainFile(const CString& path)
{
    struct stat st;
    return ::stat(EncodeUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
