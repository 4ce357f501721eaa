// Elsewhere: no view; the caller reads the file (see filemap.h).
#include "framework/core/filemap.h"

const char* MapWholeFile(int, size_t)
{
    return nullptr;
}

void UnmapWholeFile(const char*) {}
