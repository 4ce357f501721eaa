#pragma once
// The lumbrack-list program of this build, and small files for running it.

#include <filesystem>
#include <string>

#include "tests/unit/core/testfiles.h"

inline std::filesystem::path Lister()
{
#ifdef _WIN32
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-list.exe");
#else
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-list");
#endif
}

// A file of tests/fixtures/packed by its UTF-8 name.
inline std::filesystem::path PackedFixture(const std::string& name)
{
    return RequireFixture(testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/tests/fixtures/packed") /
                          std::filesystem::u8path(name));
}

// The first 24 bytes of a w x h PNG (signature and IHDR up to the height): all the
// lister reads of a sheet.
inline std::string PngHeader(unsigned w, unsigned h)
{
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
    return bytes;
}
