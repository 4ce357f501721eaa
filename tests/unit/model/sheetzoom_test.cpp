#include "model/sheetzoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/sheetview.h"
#include "tests/support/records.h"

namespace {

// A zoomed 4096 x 4096 sheet (fit scale 600 / 4096).
SheetZoom Zoomed(double scale, int atX, int atY)
{
    SheetZoom zoom;
    zoom.Reset(4096, 4096);
    EXPECT_TRUE(zoom.ZoomTo(scale, atX, atY));
    return zoom;
}

TEST(ZoomLadder, HoldsTheFitScaleAsARungOfItsOwn)
{
    const std::vector<double>& ladder = ZoomLadder();
    ASSERT_EQ(ladder.size(), 15u);
    EXPECT_DOUBLE_EQ(ladder.front(), 0.10);
    EXPECT_DOUBLE_EQ(ladder.back(), 32.0);
    for (size_t i = 1; i < ladder.size(); ++i) EXPECT_LT(ladder[i - 1], ladder[i]);

    const struct {
        float fit;
        size_t rungs;
        size_t fitAt;
    } cases[] = {
        {600.0f / 4096, 16, 1},  // between 10 % and 25 %
        {0.05f, 16, 0},          // below the ladder
        {1.0f, 15, 5},           // the 100 % rung itself
        {0.5f, 15, 3},           // the 50 % rung itself
        {0.8f, 16, 5},           // between 67 % and 100 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fit);
        const std::vector<double> rungs = ZoomRungs(c.fit);
        ASSERT_EQ(rungs.size(), c.rungs);
        EXPECT_EQ(rungs[c.fitAt], double(c.fit));
        for (size_t i = 1; i < rungs.size(); ++i) EXPECT_LT(rungs[i - 1], rungs[i]);
    }
}

TEST(SheetZoom, StepsClimbTheLadderAndTheFitRungIsTheFitView)
{
    SheetZoom zoom;
    zoom.Reset(4096, 4096);
    ASSERT_TRUE(zoom.IsFit());
    const float fit = zoom.FitScale();
    EXPECT_EQ(fit, ComputeScale(4096, 4096));
    const double up[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 32};
    for (double scale : up) {
        EXPECT_TRUE(zoom.Step(true, 420, 350));
        EXPECT_FALSE(zoom.IsFit());
        EXPECT_DOUBLE_EQ(zoom.Scale(), scale);
    }
    EXPECT_FALSE(zoom.Step(true, 420, 350)) << "the ladder ends at 3200 %";
    for (int i = 0; i < 13; ++i) EXPECT_TRUE(zoom.Step(false, 420, 350));
    EXPECT_DOUBLE_EQ(zoom.Scale(), 0.25);
    EXPECT_TRUE(zoom.Step(false, 100, 100));
    EXPECT_TRUE(zoom.IsFit()) << "the fit rung gives the fit view, wherever the pointer is";
    EXPECT_EQ(zoom.OriginX(), 0.0);
    EXPECT_EQ(zoom.OriginY(), 0.0);
    EXPECT_TRUE(zoom.Step(false, 420, 350));
    EXPECT_DOUBLE_EQ(zoom.Scale(), 0.10);
    EXPECT_FALSE(zoom.Step(false, 420, 350)) << "the ladder ends at 10 %";
    EXPECT_TRUE(zoom.ToFit());
    EXPECT_FALSE(zoom.ToFit());

    SheetZoom none;
    none.Reset(0, 0);
    EXPECT_FALSE(none.Step(true, 420, 350)) << "nothing shown, nothing to zoom";
}

TEST(SheetZoom, EachStepKeepsTheSheetPixelUnderThePointer)
{
    // Points well inside the sheet at every scale, where no clamp moves the view.
    const struct {
        int x, y;
    } points[] = {{420, 350}, {300, 200}, {555, 444}, {21, 51}, {600, 620}, {433, 377}};
    for (const auto& p : points) {
        SheetZoom zoom;
        zoom.Reset(4096, 4096);
        // From the fit view the first step goes to 25 %: the centre of the pixel
        // under the pointer stays under it.
        for (int step = 0; step < 14; ++step) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ") step " << step);
            if (!zoom.IsFit()) {
                const double u = zoom.SheetU(p.x), v = zoom.SheetV(p.y);
                ASSERT_TRUE(zoom.Step(true, p.x, p.y));
                EXPECT_NEAR(zoom.SheetU(p.x), u, 1e-9 * 4096);
                EXPECT_NEAR(zoom.SheetV(p.y), v, 1e-9 * 4096);
                const SheetPoint after = zoom.ClientToSheetPixel(p.x, p.y);
                EXPECT_EQ(after.x, int(std::floor(u)));
                EXPECT_EQ(after.y, int(std::floor(v)));
            } else {
                const double u = (p.x - 20 + 0.5) / zoom.FitScale(), v = (p.y - 50 + 0.5) / zoom.FitScale();
                ASSERT_TRUE(zoom.Step(true, p.x, p.y));
                EXPECT_NEAR(zoom.SheetU(p.x), u, 1e-6);
                EXPECT_NEAR(zoom.SheetV(p.y), v, 1e-6);
            }
        }
        // And back down: each step out keeps it too, down to the fit view.
        while (zoom.Scale() > 0.25 + 1e-9) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ") out from " << zoom.Scale());
            const double u = zoom.SheetU(p.x), v = zoom.SheetV(p.y);
            ASSERT_TRUE(zoom.Step(false, p.x, p.y));
            EXPECT_NEAR(zoom.SheetU(p.x), u, 1e-9 * 4096);
            EXPECT_NEAR(zoom.SheetV(p.y), v, 1e-9 * 4096);
        }
    }
}

TEST(SheetZoom, TheViewNeverRunsPastAnEdgeByMoreThanHalfTheArea)
{
    const struct {
        float w, h;
        double scale;
        double panX, panY;  // client pixels
        double leftAt, topAt;  // where the sheet's corner ends up, in area pixels
    } cases[] = {
        // Dragged far right and down: the corner stops at the area's centre.
        {4096, 4096, 4, 1e6, 1e6, 400, 300},
        // Dragged far left and up: the far corner stops at the centre.
        {4096, 4096, 4, -1e6, -1e6, 400 - 4096 * 4, 300 - 4096 * 4},
        // A sheet smaller than half the area still covers the centre.
        {64, 32, 2, 1e6, -1e6, 400, 300 - 64},
        {64, 32, 2, -1e6, 1e6, 400 - 128, 300},
        // Below 100 % the same.
        {4096, 4096, 0.25, 1e6, 1e6, 400, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.scale);
        SheetZoom zoom;
        zoom.Reset(c.w, c.h);
        ASSERT_TRUE(zoom.ZoomTo(c.scale, 420, 350));
        zoom.PanBy(c.panX, c.panY);
        EXPECT_NEAR(-zoom.OriginX() * c.scale, c.leftAt, 1e-6);
        EXPECT_NEAR(-zoom.OriginY() * c.scale, c.topAt, 1e-6);
        EXPECT_FALSE(zoom.PanBy(c.panX, c.panY)) << "at the clamp nothing moves";
    }
    // A zoom at a corner is clamped too: the sheet's top-left corner cannot leave
    // more than half the area empty.
    SheetZoom zoom;
    zoom.Reset(4096, 4096);
    ASSERT_TRUE(zoom.Step(false, 20, 50));  // 10 %: the sheet is 409.6 pixels wide
    EXPECT_LE(-zoom.OriginX() * zoom.Scale(), 400 + 1e-9);
    EXPECT_GE((4096 - zoom.OriginX()) * zoom.Scale(), 400 - 1e-9);

    SheetZoom fit;
    fit.Reset(4096, 4096);
    EXPECT_FALSE(fit.PanBy(50, 50)) << "the fit view does not pan";
    EXPECT_EQ(fit.OriginX(), 0.0);
}

TEST(SheetZoom, ClientAndSheetRoundTrip)
{
    for (double scale : {0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 3.0, 8.0, 16.0, 32.0}) {
        SheetZoom zoom = Zoomed(scale, 433, 377);
        SCOPED_TRACE(scale);
        // Client pixel -> sheet point -> client pixel: the same pixel.
        for (int x = 20; x < 820; x += 37) {
            const double u = zoom.SheetU(x);
            EXPECT_EQ(zoom.ClientXOf(u), x) << x;
        }
        for (int y = 50; y < 650; y += 29) EXPECT_EQ(zoom.ClientYOf(zoom.SheetV(y)), y) << y;
        // Sheet pixel -> its first client pixel -> the same sheet pixel (above 100 %:
        // every sheet pixel has client pixels of its own).
        if (scale >= 1) {
            const SheetPoint corner = zoom.ClientToSheetPixel(20, 50);
            for (int k = 1; k < 20; ++k) {
                const int sx = corner.x + k, sy = corner.y + k;
                const int cx = zoom.ClientXOf(sx), cy = zoom.ClientYOf(sy);
                EXPECT_EQ(zoom.ClientToSheetPixel(cx, cy).x, sx);
                EXPECT_EQ(zoom.ClientToSheetPixel(cx, cy).y, sy);
                EXPECT_EQ(zoom.ClientToSheetPixel(cx - 1, cy - 1).x, sx - 1) << "the pixel before is the one before";
            }
        }
    }
}

TEST(SheetZoom, FitViewMapsAsTheShowDoes)
{
    SheetZoom zoom;
    zoom.Reset(1000, 500);
    const float scale = ComputeScale(1000, 500);
    for (int x : {19, 20, 21, 300, 819})
        for (int y : {49, 50, 51, 449}) {
            const SheetPoint a = zoom.ClientToSheetPixel(x, y), b = ClientToSheet(x, y, scale);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
        }
    const Sprite sprite = MakeSprite("s", 100, 40, 30, 20, true);
    const MarkRect a = zoom.MarkOf(sprite), b = MarkOf(sprite, scale);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
}

TEST(SheetView, HitTestsAt1600PercentFollowThePixels)
{
    // 16 x 16 sprites tiled over a 256 x 256 sheet, 16 to a row.
    SheetView view;
    view.ShowSheet(256, 256);
    Descriptor d;
    for (int i = 0; i < 256; ++i)
        d.sprites.push_back(MakeSprite("s" + std::to_string(i), (i % 16) * 16, (i / 16) * 16, 15, 15));
    view.SetSprites(d);
    // 1600 % with sheet pixel (100, 100) under client (420, 350).
    ASSERT_TRUE(view.ZoomTo(16, 20 + int(100 / view.Scale()), 50 + int(100 / view.Scale())));
    const SheetZoom& zoom = view.Zoom();
    ASSERT_DOUBLE_EQ(zoom.Scale(), 16);
    const struct {
        int sx, sy;  // sheet pixel
        int dx, dy;  // client pixel inside its 16 x 16 square
        const char* name;
    } cases[] = {
        {100, 100, 0, 0, "s102"},   {100, 100, 15, 15, "s102"}, {96, 96, 0, 0, "s102"},
        {95, 100, 15, 0, "s101"},   {111, 111, 15, 15, "s102"}, {112, 100, 0, 0, "s103"},
        {100, 112, 0, 0, "s118"},   {111, 112, 0, 0, "s118"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy);
        const int cx = zoom.ClientXOf(c.sx) + c.dx, cy = zoom.ClientYOf(c.sy) + c.dy;
        ASSERT_TRUE(SheetZoom::InArea(cx, cy));
        const int row = view.RowAt(cx, cy);
        ASSERT_GE(row, 0);
        EXPECT_EQ(view.SpriteAt(row).name, c.name);
    }
    // Outside the area nothing is hit, even where the mapping lands on a sprite.
    EXPECT_EQ(view.RowAt(19, 300), -1);
    EXPECT_EQ(view.RowAt(300, 650), -1);
    EXPECT_EQ(view.RowAt(820, 300), -1);
    // The mark of a sprite covers its squares: 15 pixels of 16 client pixels each.
    ASSERT_TRUE(view.MarkRow(102));
    EXPECT_EQ(view.Mark().x, zoom.ClientXOf(96));
    EXPECT_EQ(view.Mark().w, 15 * 16);
    EXPECT_EQ(view.Mark().h, 15 * 16);
    // The mark follows the view.
    const MarkRect before = view.Mark();
    ASSERT_TRUE(view.Pan(-32, 16));
    EXPECT_EQ(view.Mark().x, before.x - 32);
    EXPECT_EQ(view.Mark().y, before.y + 16);
    // The info line names the scale shown.
    EXPECT_EQ(std::wstring(view.InfoLine(CString()).GetString()),
              L"宽=256.000000    高=256.000000    缩放比=16.000000");
    ASSERT_TRUE(view.ZoomToFit());
    EXPECT_EQ(std::wstring(view.InfoLine(CString()).GetString()),
              L"宽=256.000000    高=256.000000    缩放比=1.000000");
    EXPECT_EQ(view.Mark().x, MarkOf(view.SpriteAt(102), 1.0f).x) << "the fit view's mark again";
}

TEST(SheetView, RevealCentresASpriteTheAreaDoesNotShowWhole)
{
    SheetView view;
    view.ShowSheet(4096, 4096);
    Descriptor d;
    d.sprites = {MakeSprite("near", 10, 10, 20, 20), MakeSprite("far", 4000, 3000, 40, 30, true)};
    view.SetSprites(d);
    EXPECT_FALSE(view.RevealRow(1)) << "the fit view shows everything";
    ASSERT_TRUE(view.ZoomTo(4, 20, 50));
    EXPECT_FALSE(view.RevealRow(0)) << "shown whole already";
    ASSERT_TRUE(view.RevealRow(1));
    const SheetZoom& zoom = view.Zoom();
    // Rotated: 30 wide, 40 tall on the sheet; its centre at the area's centre.
    EXPECT_NEAR(zoom.SheetU(420), 4015, 0.5 / 4 + 1e-9);
    EXPECT_NEAR(zoom.SheetV(350), 3020, 0.5 / 4 + 1e-9);
    EXPECT_TRUE(zoom.ShowsWhole(view.SpriteAt(1)));
}

TEST(SheetZoom, AReshowKeepsTheViewOnlyForTheSameSize)
{
    SheetZoom before = Zoomed(4, 300, 300);
    before.PanBy(-100, -70);
    SheetZoom same;
    same.Reset(4096, 4096);
    EXPECT_TRUE(same.Keep(before));
    EXPECT_EQ(same.Scale(), before.Scale());
    EXPECT_EQ(same.OriginX(), before.OriginX());
    EXPECT_EQ(same.OriginY(), before.OriginY());
    SheetZoom other;
    other.Reset(4096, 2048);
    EXPECT_FALSE(other.Keep(before));
    EXPECT_TRUE(other.IsFit());
}

}  // namespace
