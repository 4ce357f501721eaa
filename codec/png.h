#pragma once
// PNG decoding and encoding to and from Image (8-bit straight RGBA). Portable
// interface; the back end is chosen at build time: the system's Windows Imaging
// Component on Windows, libpng elsewhere. Both give the same pixels for the same
// file:
//  - every colour type and bit depth becomes 8-bit RGBA; grey is copied to red,
//    green and blue; pixels without alpha are opaque;
//  - tRNS transparency of palette, grey and RGB images is applied;
//  - 16-bit samples are reduced to 8 bits by taking their high byte (as the Windows
//    Imaging Component does under Wine; libpng is told to do the same);
//  - no gamma or colour-profile correction is applied (gAMA, iCCP, sRGB are
//    ignored): the samples are the file's;
//  - alpha is straight: a half-transparent pixel keeps its full colour.
// Images wider or taller than kMaxImageSide are refused before their pixels are
// allocated. Encoding writes 8-bit RGBA (colour type 6), straight alpha.
//
// On Windows each call starts COM on the calling thread for its duration (a thread
// that already runs COM, in either apartment kind, keeps it as it was) and makes
// an imaging factory, unless a PngSession is open on the thread.
// Failures return false with one English sentence in error; nothing throws except
// std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"
#include "framework/core/cstring.h"

namespace pngbackend {
struct Session;
}

// While it lives, keeps what the codec needs between calls on the constructing
// thread: on Windows COM started and one imaging factory (under Wine, starting
// them for each call costs about 20 ms); nothing natively. For a program that
// reads or writes many images. Sessions on one thread end in the reverse order
// of their start, as scoped objects do; a session is used only on its thread.
class PngSession {
public:
    PngSession();
    ~PngSession();
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

private:
    pngbackend::Session* m_session;
};

// Decodes the PNG file at path (on Unix the path's UTF-8 bytes name the file).
bool DecodePng(const CString& path, Image& out, std::string& error);
// Decodes a PNG held in memory.
bool DecodePngBytes(const uint8_t* data, size_t size, Image& out, std::string& error);

// Writes image as a PNG file at path, replacing any file there. A failed write
// leaves no file behind.
bool EncodePng(const Image& image, const CString& path, std::string& error);
// Encodes image as PNG bytes into png (replacing its contents).
bool EncodePngBytes(const Image& image, std::vector<uint8_t>& png, std::string& error);
