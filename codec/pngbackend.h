#pragma once
// What the PNG back ends (png_libpng.cpp, png_wic.cpp) give codec/png.cpp: one
// of them is built. The public functions have checked their arguments: data is
// non-null when size > 0, and image is consistent, at least 1 x 1 and at most
// kMaxImageSide on each side.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"

namespace pngbackend {

bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error);
bool Encode(const Image& image, std::vector<uint8_t>& png, std::string& error);

// The back end's part of PngSession: what it keeps open on the calling thread
// until CloseSession (nullptr when it keeps nothing or could not open it).
struct Session;
Session* OpenSession();
void CloseSession(Session* session);

// Refuses a decoded size above kMaxImageSide (or zero) before pixels are allocated.
bool CheckDecodedSize(uint64_t width, uint64_t height, std::string& error);

}  // namespace pngbackend
