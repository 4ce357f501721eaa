/*
 * Finds a PNG's pixel size: ReadPngSize fetches up to kPngHeaderBytes bytes, and
 * PngSizeFromHeader, which can equally be given bytes already in memory, checks them and takes the
 * size out.
 */
#include "tools/pngsize.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/core/utf8.h"
#include "tools/sidefiles.h"

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const unsigned char kIhdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};

uint32_t BigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

PngSize PngSizeFromHeader(const unsigned char* bytes, size_t count)
{
    PngSize size;
    size.status = PngSize::NotPng;
    if (count < kPngHeaderBytes || std::memcmp(bytes, kSignature, 8) != 0 ||
        std::memcmp(bytes + 8, kIhdr, 8) != 0)
        return size;
    // Bytes 0 to 7 are the signature and 8 to 15 the chunk's length and type, so the width starts
    // at 16: 00 00 01 2C there reads as 300.
    const uint32_t w = BigEndian(bytes + 16);
    const uint32_t h = BigEndian(bytes + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return size;
    size.status = PngSize::Read;
    size.w = int(w);
    size.h = int(h);
    return size;
}

PngSize ReadPngSize(const CString& path)
{
#ifdef _WIN32
    FILE* file = _wfopen(OpenablePath(path).GetString(), L"rb");
#else
    // Paths are UTF-8 here, as the line reader opens them.
    FILE* file = std::fopen(EncodeUtf8(path).c_str(), "rb");
#endif
    if (!file) return PngSize();
    unsigned char header[kPngHeaderBytes];
    // A short file is no read error: it gives a smaller count, which ends as NotPng, while ferror
    // leads to CannotOpen.
    const size_t got = std::fread(header, 1, sizeof header, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return PngSize();
    return PngSizeFromHeader(header, got);
}
