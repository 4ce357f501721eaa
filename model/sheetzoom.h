#pragma once
// SheetZoom: how the shown sheet lies in the sheet area (800 x 600 client pixels at
// (20, 50)) once the user zooms and pans: the scale, the sheet point at the area's
// top-left corner, the ladder of zoom steps, the clamping at the sheet's edges and
// the conversions between client pixels and sheet pixels. Portable.
//
// Two kinds of view:
//  - the fit view, what "显示图像" gives: the sheet scaled by the fit scale
//    (ComputeScale) at the area's corner, mapped by the arithmetic of
//    sheetgeometry.h (ClientToSheet, MarkOf) exactly as before zooming existed;
//  - a zoomed view: any scale of the ladder and an origin. Client pixel (cx, cy)
//    shows the sheet point at its centre:
//        u = originX + (cx - 20 + 0.5) / scale,  v = originY + (cy - 50 + 0.5) / scale
//    and sheet pixel (floor(u), floor(v)). The drawing (zoomraster.h) and the hit
//    test both go through SheetU / SheetV, so they always agree.

#include <vector>

#include "model/sheetgeometry.h"

// The sheet area in client pixels.
constexpr int kAreaLeft = kImageLeft;
constexpr int kAreaTop = kImageTop;
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;
// From this scale up, a one-pixel grid separates the sheet's pixels.
constexpr double kGridFromScale = 8.0;

// The zoom steps, without the fit scale: 10 % to 3200 %.
const std::vector<double>& ZoomLadder();
// The ladder with `fitScale` as a rung of its own (a rung equal to it is that rung).
std::vector<double> ZoomRungs(float fitScale);

class SheetZoom {
public:
    // A width x height sheet shown (0 x 0: none): the fit view.
    void Reset(float width, float height);

    bool IsFit() const { return m_fit; }
    float FitScale() const { return m_fitScale; }
    // The scale the sheet is drawn at: the fit scale in the fit view.
    double Scale() const { return m_fit ? double(m_fitScale) : m_scale; }
    // The sheet point at the area's top-left corner (0, 0 in the fit view).
    double OriginX() const { return m_fit ? 0.0 : m_originX; }
    double OriginY() const { return m_fit ? 0.0 : m_originY; }
    float SheetWidth() const { return m_width; }
    float SheetHeight() const { return m_height; }
    bool HasSheet() const { return m_width > 0 && m_height > 0; }

    // One rung in (`in`) or out, keeping the sheet point under client point (x, y)
    // where it is. Reaching the fit rung gives the fit view. False when the ladder
    // ends there or no sheet is shown.
    bool Step(bool in, int clientX, int clientY);
    // The same around the area's centre (the keyboard's steps).
    bool StepAtCentre(bool in);
    // To `scale`, keeping the sheet point under (x, y); the fit scale gives the fit
    // view. False when nothing changed.
    bool ZoomTo(double scale, int clientX, int clientY);
    // Back to the fit view. False when it was the fit view already.
    bool ToFit();
    // Moves the sheet by (dx, dy) client pixels, clamped. False in the fit view and
    // when the clamp leaves it where it was.
    bool PanBy(double dx, double dy);
    // Puts sheet point (u, v) at the area's centre, clamped. False in the fit view.
    bool CentreOn(double u, double v);
    // Gives this zoom to the same sheet shown again: kept when its size is the
    // same, else the fit view. Returns whether it was kept.
    bool Keep(const SheetZoom& before);

    // Whether client point (x, y) lies in the sheet area.
    static bool InArea(int clientX, int clientY);
    // The sheet point shown at the centre of client pixel column x / row y (zoomed).
    double SheetU(int clientX) const { return m_originX + (double(clientX - kAreaLeft) + 0.5) / m_scale; }
    double SheetV(int clientY) const { return m_originY + (double(clientY - kAreaTop) + 0.5) / m_scale; }
    // The sheet pixel under client point (x, y): in the fit view ClientToSheet of
    // sheetgeometry.h; zoomed, (floor(u), floor(v)), saturated to the int range.
    SheetPoint ClientToSheetPixel(int clientX, int clientY) const;
    // The first client column (row) whose pixel centre lies at or after sheet
    // coordinate u (v); saturated to +-2^30.
    int ClientXOf(double u) const;
    int ClientYOf(double v) const;
    // The marked rectangle of a sprite in client pixels.
    MarkRect MarkOf(const Sprite& sprite) const;
    // Whether the sprite's rectangle lies wholly in the part of the sheet the area shows.
    bool ShowsWhole(const Sprite& sprite) const;

private:
    void Clamp();
    bool SetView(double scale, double originX, double originY);

    float m_width = 0;
    float m_height = 0;
    float m_fitScale = 0;
    bool m_fit = true;
    double m_scale = 0;
    double m_originX = 0;
    double m_originY = 0;
};
