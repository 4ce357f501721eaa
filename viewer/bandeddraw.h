#pragma once
// Drawing a large image scaled, in horizontal bands, with the pixels of one draw.
//
// GDI+ (Wine's, measured) copies every source pixel a scaled draw samples into a
// buffer of its own while the draw runs: 64 MiB for a 4096 x 4096 image. Drawn in
// bands, each band clipped to its destination rows and given only the source rows
// those rows sample (with a margin), the copy is one band's.
//
// Every band is drawn with the same source-to-destination mapping as the single
// draw: its destination points are chosen so that GDI+'s float arithmetic gives
// exactly the scale and offset of the whole image's draw, and a pixel's sample
// points lie inside the band's source rows. When no such points are found for
// some band, the image is drawn in one piece as before.

#include <windows.h>

namespace Gdiplus {
class GpGraphics;
class GpImage;
}  // namespace Gdiplus

// Draws `image` onto `rect` (its top-left corner, width and height) as
// GdipDrawImageRectI does, in bands when that saves a large copy. True when drawn.
bool DrawImageBanded(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RECT& rect);
