// Windows: the file mapped whole, read-only.
#include "framework/core/filemap.h"

#include <io.h>
#include <windows.h>

const char* MapWholeFile(int fd, size_t size)
{
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE || size == 0) return nullptr;
    const unsigned long long length = size;
    const HANDLE mapping =
        CreateFileMappingW(file, nullptr, PAGE_READONLY, DWORD(length >> 32), DWORD(length), nullptr);
    if (!mapping) return nullptr;
    // The view keeps the mapping alive; its handle is not needed past this point.
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    CloseHandle(mapping);
    return static_cast<const char*>(view);
}

void UnmapWholeFile(const char* view)
{
    if (view) UnmapViewOfFile(view);
}
