#include "viewer/bandeddraw.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Gdiplus::DllExports;

namespace {

// Source bytes a band's copy holds, about (GDI+ copies 4 bytes a pixel): bands of
// 2 to 8 MiB drew the 4096 x 4096 sheet in about the same time under Wine; smaller
// ones cost more calls, larger ones more memory.
const double kBandBytes = 4.0 * 1024 * 1024;
// Images with this many bytes of pixels or fewer are drawn whole.
const double kBandedFrom = 4.0 * 1024 * 1024;

struct Band {
    INT top, bottom;       // destination rows [top, bottom): the clip
    INT source0, source1;  // source rows [source0, source1) given to GDI+
    float y0, y1;          // destination y of source rows source0 and source1
};

// Finds destination ys y0 (of source row s0) and y1 (of s1) for which GDI+'s
// arithmetic, in float, gives back exactly the whole draw's scale and offset:
//   scale  = (y1 - y0) / (s1 - s0)   == m
//   offset = y0 - scale * s0         == top
// Each float operation is stored (volatile) so that it is rounded as GDI+ rounds it.
bool FindBandPoints(float top, float m, int s0, int s1, float& y0, float& y1)
{
    volatile float start = m * float(s0);
    float a = top + start;
    bool found = false;
    for (int k = 0; k < 64 && !found; ++k) {
        volatile float back = a - start;
        if (back == top)
            found = true;
        else
            a = std::nextafter(a, back < top ? HUGE_VALF : -HUGE_VALF);
    }
    if (!found) return false;
    const float rows = float(s1 - s0);
    float b = a + m * rows;
    for (int k = 0; k < 64; ++k) {
        volatile float span = b - a;
        volatile float scale = span / rows;
        if (scale == m) {
            y0 = a;
            y1 = b;
            return true;
        }
        b = std::nextafter(b, scale < m ? HUGE_VALF : -HUGE_VALF);
    }
    return false;
}

// The bands of a draw of a width x height image onto rect, or none when it is
// better drawn whole (small, or no exact points found).
std::vector<Band> PlanBands(UINT width, UINT height, const RECT& rect)
{
    std::vector<Band> bands;
    const INT drawnH = rect.bottom - rect.top;
    const double sourceBytes = 4.0 * width * height;
    if (sourceBytes <= kBandedFrom || drawnH < 2) return bands;
    // The scale as GDI+ computes it from the destination and source heights.
    volatile float m = float(drawnH) / float(height);
    // Source rows each destination row's sample may reach beyond its own, with room
    // for filters that look further than the next row.
    const int margin = int(std::ceil(2.0 / m)) + 4;
    const double rowsPerBand = std::max(16.0, kBandBytes / (4.0 * width));
    const INT step = std::max<INT>(1, INT(rowsPerBand * m));
    for (INT top = rect.top; top < rect.bottom; top += step) {
        Band band;
        band.top = top;
        band.bottom = std::min<INT>(top + step, rect.bottom);
        band.source0 = std::max(0, int(std::floor((band.top - rect.top) / double(m))) - margin);
        band.source1 = std::min(int(height), int(std::ceil((band.bottom - rect.top) / double(m))) + margin);
        if (!FindBandPoints(float(rect.top), m, band.source0, band.source1, band.y0, band.y1)) return {};
        bands.push_back(band);
    }
    return bands;
}

}  // namespace

bool DrawImageBanded(Gdiplus::GpGraphics* graphics, Gdiplus::GpImage* image, const RECT& rect)
{
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(image, &width) != Gdiplus::Ok || GdipGetImageHeight(image, &height) != Gdiplus::Ok)
        return false;
    const INT w = rect.right - rect.left, h = rect.bottom - rect.top;
    const std::vector<Band> bands =
        (UINT(w) == width && UINT(h) == height) ? std::vector<Band>() : PlanBands(width, height, rect);
    if (bands.empty()) return GdipDrawImageRectI(graphics, image, rect.left, rect.top, w, h) == Gdiplus::Ok;
    bool ok = true;
    for (const Band& band : bands) {
        if (GdipSetClipRectI(graphics, rect.left, band.top, w, band.bottom - band.top,
                             Gdiplus::CombineModeReplace) != Gdiplus::Ok) {
            ok = false;
            break;
        }
        const Gdiplus::PointF points[3] = {
            {float(rect.left), band.y0}, {float(rect.right), band.y0}, {float(rect.left), band.y1}};
        if (GdipDrawImagePointsRect(graphics, image, points, 3, 0, float(band.source0), float(width),
                                    float(band.source1 - band.source0), Gdiplus::UnitPixel, nullptr, nullptr,
                                    nullptr) != Gdiplus::Ok) {
            ok = false;
            break;
        }
    }
    GdipResetClip(graphics);
    return ok;
}
