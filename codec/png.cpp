/*
 * Wraps the PNG back end in file access and argument checks, so the back end only turns bytes into
 * pixels and pixels into bytes. Decoding from a path loads the whole file and passes it to the
 * in-memory decoder, which checks the announced size before the back end runs. Encoding builds the
 * complete PNG in memory before the target file is opened. The size check is shared: the back end
 * can call it too, for a size it has read itself.
 */
#include "codec/png.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codec/pngbackend.h"

#ifndef _WIN32
#include "framework/core/utf8.h"
#endif

namespace {

std::string SizeText(long long w, long long h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

FILE* OpenFile(const CString& path, bool write)
{
#ifdef _WIN32
    return _wfopen(path.GetString(), write ? L"wb" : L"rb");
#else
    return std::fopen(EncodeUtf8(path).c_str(), write ? "wb" : "rb");
#endif
}

void RemoveFile(const CString& path)
{
#ifdef _WIN32
    _wremove(path.GetString());
#else
    std::remove(EncodeUtf8(path).c_str());
#endif
}

bool ReadWholeFile(const CString& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* f = OpenFile(path, false);
    if (!f) {
        error = "The file cannot be opened for reading.";
        return false;
    }
    bytes.clear();
    size_t used = 0;
    for (;;) {
        // Doubles the buffer when under 64 KiB is free. A 300 KiB file gets 256 KiB, fills it,
        // grows to 512 KiB, and is cut to 300 KiB at the end.
        if (bytes.size() - used < 64 * 1024) bytes.resize(std::max<size_t>(bytes.size() * 2, 256 * 1024));
        const size_t n = std::fread(bytes.data() + used, 1, bytes.size() - used, f);
        used += n;
        if (n == 0) break;
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "The file cannot be read.";
        return false;
    }
    bytes.resize(used);
    return true;
}

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The width and height in a PNG's header chunk: the signature (8 bytes), then
// the IHDR chunk's length and type (8), width (4) and height (4). False when data
// does not start that way (the back end then says what is wrong).
bool PeekPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height)
{
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // 24 bytes are the 16 compared plus the two 4-byte sizes read below.
    if (size < 24 || std::memcmp(data, kStart, sizeof kStart) != 0) return false;
    width = BigEndian32(data + 16);
    height = BigEndian32(data + 20);
    return true;
}

}  // namespace

namespace pngbackend {

bool CheckDecodedSize(uint64_t width, uint64_t height, std::string& error)
{
    // Compared as 64-bit unsigned, so a header width of 4294967295 stays large instead of turning
    // negative and passing.
    if (width == 0 || height == 0 || width > uint64_t(kMaxImageSide) || height > uint64_t(kMaxImageSide)) {
        error = "The image is " + SizeText((long long)width, (long long)height) + " pixels; at most " +
                SizeText(kMaxImageSide, kMaxImageSide) + " are read.";
        return false;
    }
    return true;
}

}  // namespace pngbackend

PngSession::PngSession() : m_session(pngbackend::OpenSession()) {}

PngSession::~PngSession()
{
    pngbackend::CloseSession(m_session);
}

bool DecodePngBytes(const uint8_t* data, size_t size, Image& out, std::string& error)
{
    if (!data || size == 0) {
        error = "The PNG data is empty.";
        return false;
    }
    // The size the header announces is checked here, before any back end sees the
    // data: some decoders allocate (and decode) the whole image when they open it.
    uint32_t width = 0, height = 0;
    // A header that cannot be peeked is no failure here: the data goes on to the back end.
    if (PeekPngSize(data, size, width, height) && !pngbackend::CheckDecodedSize(width, height, error))
        return false;
    return pngbackend::Decode(data, size, out, error);
}

bool DecodePng(const CString& path, Image& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    // An empty file loads successfully with no bytes and is refused by DecodePngBytes.
    if (!ReadWholeFile(path, bytes, error)) return false;
    return DecodePngBytes(bytes.data(), bytes.size(), out, error);
}

bool EncodePngBytes(const Image& image, std::vector<uint8_t>& png, std::string& error)
{
    if (!image.IsConsistent()) {
        error = "The image's pixels do not match its size " + SizeText(image.width, image.height) + ".";
        return false;
    }
    // A 0 x 0 image without pixels passes the consistency check, so it is caught here.
    if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        error = "An image of " + SizeText(image.width, image.height) +
                " pixels cannot be written; from 1 x 1 to " + SizeText(kMaxImageSide, kMaxImageSide) +
                " can.";
        return false;
    }
    return pngbackend::Encode(image, png, error);
}

bool EncodePng(const Image& image, const CString& path, std::string& error)
{
    std::vector<uint8_t> png;
    // Encoding comes first, so a refused image leaves an existing file at path untouched.
    if (!EncodePngBytes(image, png, error)) return false;
    FILE* f = OpenFile(path, true);
    if (!f) {
        error = "The file cannot be opened for writing.";
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too. It stands first
    // in the condition so that the file is closed even after a short write, before it is removed.
    if (std::fclose(f) != 0 || !written) {
        RemoveFile(path);
        error = "The file cannot be written.";
        return false;
    }
    return true;
}
