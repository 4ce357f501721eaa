#pragma once
// PNG files of every colour type the window may be given, written here chunk by
// chunk (zlib only), so that each file is exactly the kind its name says, at any
// size. The pixels vary along both axes, alpha included where the kind has it.

#include <string>

namespace viewertest {

enum class PngKind { Palette, PaletteAlpha, Grey, GreyAlpha, Rgb, Rgba, Rgba16, RgbaInterlaced };

const char* KindName(PngKind kind);
bool WriteKindPng(const std::wstring& path, PngKind kind, int width, int height);

}  // namespace viewertest
