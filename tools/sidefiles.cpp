/*
 * Works on the tools' file paths, the first two functions on the text alone and IsRegularFile by
 * asking the system, which on Windows gets the path through OpenablePath.
 */
#include "tools/sidefiles.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "framework/core/utf8.h"

#ifdef _WIN32
#include <direct.h>
#include <cstdlib>

#include "framework/core/winpath.h"
#endif

bool IsPngPath(const CString& path)
{
    const int n = path.GetLength();
    if (n < 4) return false;
    const wchar_t* tail = path.GetString() + n - 4;
    // Folds only A to Z, so the result does not depend on the locale.
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    return tail[0] == L'.' && lower(tail[1]) == L'p' && lower(tail[2]) == L'n' && lower(tail[3]) == L'g';
}

CString WithExtension(const CString& path, const wchar_t* extension)
{
    const wchar_t* chars = path.GetString();
    int dot = -1;
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        // A dot in a folder's name starts no extension: given ".png", "a.b/c" becomes "a.b/c.png",
        // and so does "a.b/c.txt".
        if (chars[i] == L'/' || chars[i] == L'\\') break;
        if (chars[i] == L'.') {
            dot = i;
            break;
        }
    }
    return (dot < 0 ? path : path.Left(dot)) + CString(extension);
}

CString OpenablePath(const CString& path)
{
#ifdef _WIN32
    CString currentDir;
    if (wchar_t* dir = _wgetcwd(nullptr, 0)) {
        currentDir = dir;
        std::free(dir);
    }
    const CString full = ExtendedLengthPath(path, currentDir);
    // An empty result from ExtendedLengthPath falls back to the path as given.
    return full.IsEmpty() ? path : full;
#else
    return path;
#endif
}

bool IsRegularFile(const CString& path)
{
#ifdef _WIN32
    struct _stat64 st;
    return _wstat64(OpenablePath(path).GetString(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat st;
    return ::stat(EncodeUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}
