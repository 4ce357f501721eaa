/*
 * Keeps the scale and origin at which the sheet lies in its area, and converts between client
 * pixels and sheet coordinates. Reset comes first, since without a sheet size the zooming, panning
 * and centring calls return false. Those calls work out an origin and hand it to SetView, which
 * stores it, clamps it and reports whether the view differs. Reset and ToFit go round the clamp
 * and put the origin at zero.
 */
#include "model/sheetzoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Two scales closer than this (relative) are the same rung.
const double kSameScale = 1e-6;

bool SameScale(double a, double b)
{
    // The tolerance lets a float match a double: a fit scale of 1/3 held as float is off by about
    // 1e-8, well inside the 3.3e-7 allowed there.
    return std::fabs(a - b) <= kSameScale * std::max(std::fabs(a), std::fabs(b));
}

// floor / ceil as an int, saturating at +-2^30 so that sums of two stay in range.
int SaturatedInt(double v)
{
    const double limit = double(1 << 30);
    // NaN fails both comparisons below and would otherwise come out as 2^30.
    if (std::isnan(v)) return 0;
    return int(std::max(-limit, std::min(limit, v)));
}

}  // namespace

namespace {

// The first pixel whose centre lies at or after `at` area pixels; a centre off by
// a rounding error still counts.
int FirstPixelFrom(double at)
{
    // Pixel n has its centre at n + 0.5, so 2.5 gives pixel 2 and 2.6 gives pixel 3.
    return SaturatedInt(std::ceil(at - 0.5 - 1e-7));
}

}  // namespace

const std::vector<double>& ZoomLadder()
{
    // Must stay in ascending order: ZoomRungs inserts by it and Step takes the first rung past the
    // current scale.
    static const std::vector<double> ladder = {0.10, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 2.0,
                                               3.0,  4.0,  6.0,     8.0, 12.0,    16.0, 32.0};
    return ladder;
}

std::vector<double> ZoomRungs(float fitScale)
{
    std::vector<double> rungs;
    const double fit = double(fitScale);
    // A fit scale of 0 (no sheet) counts as placed, so it never becomes a rung.
    bool placed = !(fit > 0);
    for (double rung : ZoomLadder()) {
        if (!placed && SameScale(rung, fit)) {
            placed = true;
            rungs.push_back(fit);
            continue;
        }
        // A fit scale of 0.8 goes in between 2/3 and 1.0; one above 32 is added after the loop.
        if (!placed && fit < rung) {
            placed = true;
            rungs.push_back(fit);
        }
        rungs.push_back(rung);
    }
    if (!placed) rungs.push_back(fit);
    return rungs;
}

void SheetZoom::Reset(float width, float height)
{
    m_width = width;
    m_height = height;
    m_fitScale = (width > 0 && height > 0) ? ComputeScale(width, height) : 0.0f;
    m_fit = true;
    m_scale = double(m_fitScale);
    m_originX = 0;
    m_originY = 0;
}

bool SheetZoom::Step(bool in, int clientX, int clientY)
{
    if (!HasSheet()) return false;
    const double now = Scale();
    const std::vector<double> rungs = ZoomRungs(m_fitScale);
    if (in) {
        // The scale may lie between rungs after ZoomTo: from 1.2, in goes to 1.5 and out to 1.0.
        for (double rung : rungs)
            if (rung > now && !SameScale(rung, now)) return ZoomTo(rung, clientX, clientY);
    } else {
        for (auto it = rungs.rbegin(); it != rungs.rend(); ++it)
            if (*it < now && !SameScale(*it, now)) return ZoomTo(*it, clientX, clientY);
    }
    return false;
}

bool SheetZoom::StepAtCentre(bool in)
{
    return Step(in, kAreaLeft + kAreaWidth / 2, kAreaTop + kAreaHeight / 2);
}

bool SheetZoom::ZoomTo(double scale, int clientX, int clientY)
{
    // Written as a negation so that NaN is turned away too.
    if (!HasSheet() || !(scale > 0)) return false;
    if (SameScale(scale, double(m_fitScale))) return ToFit();
    // The sheet point under the pixel's centre, before and after.
    const double cx = double(clientX - kAreaLeft) + 0.5;
    const double cy = double(clientY - kAreaTop) + 0.5;
    // With origin 0 and scale 0.5, cx = 99.5 lies over u = 199; at scale 1 the origin must become
    // 99.5 to keep it there. The clamp may still shift the point near the sheet's edges.
    const double u = OriginX() + cx / Scale();
    const double v = OriginY() + cy / Scale();
    return SetView(scale, u - cx / scale, v - cy / scale);
}

bool SheetZoom::ToFit()
{
    if (m_fit) return false;
    m_fit = true;
    m_scale = double(m_fitScale);
    m_originX = 0;
    m_originY = 0;
    return true;
}

bool SheetZoom::PanBy(double dx, double dy)
{
    if (m_fit || !HasSheet()) return false;
    // Dragging right shows what lies further left, so the origin falls: at scale 2, dx = 10 lowers
    // it by 5.
    return SetView(m_scale, m_originX - dx / m_scale, m_originY - dy / m_scale);
}

bool SheetZoom::CentreOn(double u, double v)
{
    if (m_fit || !HasSheet()) return false;
    return SetView(m_scale, u - (kAreaWidth / 2.0) / m_scale, v - (kAreaHeight / 2.0) / m_scale);
}

bool SheetZoom::Keep(const SheetZoom& before)
{
    // Call after Reset with the new sheet's size, which is what gets compared. On false the
    // present view stays untouched.
    if (before.m_fit || !HasSheet() || before.m_width != m_width || before.m_height != m_height) return false;
    *this = before;
    return true;
}

bool SheetZoom::SetView(double scale, double originX, double originY)
{
    const bool wasFit = m_fit;
    const double oldScale = m_scale, oldX = m_originX, oldY = m_originY;
    m_fit = false;
    m_scale = scale;
    m_originX = originX;
    m_originY = originY;
    Clamp();
    // Compared after the clamp, so a pan against the limit reports no change. Leaving the fit view
    // counts as one even with equal numbers.
    return wasFit || oldScale != m_scale || oldX != m_originX || oldY != m_originY;
}

void SheetZoom::Clamp()
{
    // The area shows at most half its width (height) beyond each edge of the sheet:
    // the sheet's left edge lies at most half the area right of the area's left
    // edge, its right edge at least half the area right of it.
    const double halfW = (kAreaWidth / 2.0) / m_scale;
    const double halfH = (kAreaHeight / 2.0) / m_scale;
    // At scale 2 half the area is 200 sheet pixels, so a sheet 1000 wide allows origins from -200
    // to 800.
    m_originX = std::max(-halfW, std::min(double(m_width) - halfW, m_originX));
    m_originY = std::max(-halfH, std::min(double(m_height) - halfH, m_originY));
}

bool SheetZoom::InArea(int clientX, int clientY)
{
    return clientX >= kAreaLeft && clientX < kAreaLeft + kAreaWidth && clientY >= kAreaTop &&
           clientY < kAreaTop + kAreaHeight;
}

SheetPoint SheetZoom::ClientToSheetPixel(int clientX, int clientY) const
{
    // SheetU and SheetV divide by the zoomed fields directly, so the fit view branches off before
    // them.
    if (m_fit) return ClientToSheet(clientX, clientY, m_fitScale);
    // Floor rather than a plain cast: u = -0.3 must give pixel -1, outside the sheet, not 0.
    return {SaturatedInt(std::floor(SheetU(clientX))), SaturatedInt(std::floor(SheetV(clientY)))};
}

int SheetZoom::ClientXOf(double u) const
{
    return kAreaLeft + FirstPixelFrom((u - OriginX()) * Scale());
}

int SheetZoom::ClientYOf(double v) const
{
    return kAreaTop + FirstPixelFrom((v - OriginY()) * Scale());
}

MarkRect SheetZoom::MarkOf(const Sprite& sprite) const
{
    // The :: is needed, as this method's own name hides the free function.
    if (m_fit) return ::MarkOf(sprite, m_fitScale);
    const int x0 = ClientXOf(double(sprite.x)), y0 = ClientYOf(double(sprite.y));
    // Both edges are converted and then subtracted, so sprites that touch on the sheet share an
    // edge on screen, without gap or overlap.
    const int x1 = ClientXOf(double(sprite.x) + double(sprite.SheetWidth()));
    const int y1 = ClientYOf(double(sprite.y) + double(sprite.SheetHeight()));
    return MarkRect{x0, y0, x1 - x0, y1 - y0};
}

bool SheetZoom::ShowsWhole(const Sprite& sprite) const
{
    const double s = Scale();
    const double left = OriginX(), top = OriginY();
    const double right = left + kAreaWidth / s, bottom = top + kAreaHeight / s;
    const double x = sprite.x, y = sprite.y;
    // Edges are inclusive: a sprite that just touches the area's border is shown whole.
    return x >= left && y >= top && x + double(sprite.SheetWidth()) <= right &&
           y + double(sprite.SheetHeight()) <= bottom;
}
