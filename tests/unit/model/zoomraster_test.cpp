#include "model/zoomraster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const uint32_t kBackground = 0xFFF0F0F0u;

// A width x height sheet whose pixel (x, y) is pixel(x, y).
struct Sheet {
    std::vector<uint32_t> pixels;
    PixelRows rows;
    Sheet(int width, int height, uint32_t (*pixel)(int, int)) : pixels(size_t(width) * size_t(height))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
        rows = PixelRows{pixels.data(), width, height, size_t(width)};
    }
};

// The area and a 2-pixel ring around it, filled with the background.
struct Target {
    std::vector<uint32_t> pixels;
    TargetRows rows;
    Target() : pixels(size_t(804) * 604, kBackground) { rows = TargetRows{pixels.data(), 804, 604, 804, 18, 48}; }
    uint32_t At(int clientX, int clientY) const { return pixels[size_t(clientY - 48) * 804 + size_t(clientX - 18)]; }
};

uint32_t Opaque(int x, int y)
{
    return 0xFF000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t((x * 7 + y * 3) & 0xFF);
}

TEST(ZoomRaster, AtAndAbove100PercentEachClientPixelShowsTheSheetPixelUnderIt)
{
    // Fit scale 0.8: 100 % is a rung of its own.
    const Sheet sheet(1000, 700, Opaque);
    for (double scale : {1.0, 1.5, 3.0, 4.0, 6.0}) {
        SCOPED_TRACE(scale);
        SheetZoom zoom;
        zoom.Reset(1000, 700);
        ASSERT_TRUE(zoom.ZoomTo(scale, 133, 97));
        Target target;
        ZoomPyramid pyramid;
        ASSERT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, target.rows));
        EXPECT_EQ(pyramid.Levels(), 0) << "no pyramid above 100 %";
        for (int cy = 48; cy < 652; cy += 7)
            for (int cx = 18; cx < 822; cx += 11) {
                const SheetPoint p = zoom.ClientToSheetPixel(cx, cy);
                const bool onSheet = SheetZoom::InArea(cx, cy) && p.x >= 0 && p.x < 1000 && p.y >= 0 && p.y < 700;
                ASSERT_EQ(target.At(cx, cy), onSheet ? sheet.rows.At(p.x, p.y) : kBackground)
                    << cx << "," << cy;
            }
    }
}

TEST(ZoomRaster, From800PercentAGridMarksEverySheetPixel)
{
    const Sheet sheet(64, 64, [](int, int) { return 0xFFFFFFFFu; });
    SheetZoom zoom;
    zoom.Reset(64, 64);
    ASSERT_TRUE(zoom.ZoomTo(8, 50, 80));  // sheet pixel (30, 30) under the pointer
    Target target;
    ZoomPyramid pyramid;
    ASSERT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, target.rows));
    const int x0 = zoom.ClientXOf(30), y0 = zoom.ClientYOf(30);
    ASSERT_TRUE(SheetZoom::InArea(x0, y0));
    // The first column and row of sheet pixel (30, 30) are grid; the rest is white.
    EXPECT_NE(target.At(x0, y0 + 3), 0xFFFFFFFFu);
    EXPECT_NE(target.At(x0 + 3, y0), 0xFFFFFFFFu);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(target.At(x0 + k, y0 + k), 0xFFFFFFFFu) << k;
    EXPECT_NE(target.At(x0 + 8, y0 + 3), 0xFFFFFFFFu) << "the next pixel's column";

    // At 600 % no grid.
    ASSERT_TRUE(zoom.Step(false, 50, 80));
    ASSERT_DOUBLE_EQ(zoom.Scale(), 6);
    Target plain;
    ASSERT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, plain.rows));
    const int x1 = zoom.ClientXOf(30), y1 = zoom.ClientYOf(30);
    ASSERT_TRUE(SheetZoom::InArea(x1, y1));
    EXPECT_EQ(plain.At(x1, y1), 0xFFFFFFFFu);
}

TEST(ZoomRaster, TransparencyBlendsOverTheBackground)
{
    // Half-transparent red, fully transparent, opaque blue.
    const Sheet sheet(3, 1, [](int x, int) {
        return x == 0 ? 0x80FF0000u : x == 1 ? 0x00123456u : 0xFF0000FFu;
    });
    SheetZoom zoom;
    zoom.Reset(3, 1);
    ASSERT_TRUE(zoom.ZoomTo(4, 420, 350));
    Target target;
    ZoomPyramid pyramid;
    ASSERT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, target.rows));
    const int y = zoom.ClientYOf(0) + 1;
    // 0x80 / 255 of red over 0xF0: red 0xF8, green and blue 0x78.
    EXPECT_EQ(target.At(zoom.ClientXOf(0) + 1, y), 0xFFF87878u);
    EXPECT_EQ(target.At(zoom.ClientXOf(1) + 1, y), kBackground);
    EXPECT_EQ(target.At(zoom.ClientXOf(2) + 1, y), 0xFF0000FFu);
}

TEST(ZoomRaster, BelowAHundredPercentTheSheetIsDrawnSmoothlyFromThePyramid)
{
    // Checks of black and white pixels: at 50 % and below each client pixel is their mean.
    const Sheet sheet(1024, 1024, [](int x, int y) { return ((x + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u; });
    SheetZoom zoom;
    zoom.Reset(1024, 1024);
    ZoomPyramid pyramid;
    struct {
        double scale;
        int levels;
    } cases[] = {{2.0 / 3, 0}, {0.5, 1}, {1.0 / 3, 1}, {0.25, 2}, {0.10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(zoom.ZoomTo(c.scale, 420, 350));
        Target target;
        ASSERT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, target.rows));
        EXPECT_GE(pyramid.Levels(), c.levels) << "made when first needed";
        // Well inside the sheet every pixel is a grey between the two.
        const int cx = zoom.ClientXOf(512), cy = zoom.ClientYOf(512);
        for (int k = 0; k < 20; ++k) {
            const uint32_t p = target.At(cx + k, cy + k);
            EXPECT_EQ(p >> 24, 0xFFu);
            if (c.scale <= 0.5) {
                EXPECT_NEAR(int(p & 0xFF), 128, 2) << "the mean of the checks";
            }
        }
    }
    // The pyramid's levels are halved copies.
    ASSERT_GE(pyramid.Levels(), 3);
    EXPECT_EQ(pyramid.At(1).width, 512);
    EXPECT_EQ(pyramid.At(3).height, 128);
    EXPECT_EQ(pyramid.At(1).pixels[0], 0xFF808080u);
    EXPECT_EQ(pyramid.Bytes(), size_t(512 * 512 + 256 * 256 + 128 * 128) * 4);
    EXPECT_EQ(PyramidLevelFor(1.0), 0);
    EXPECT_EQ(PyramidLevelFor(0.6), 0);
    EXPECT_EQ(PyramidLevelFor(0.5), 1);
    EXPECT_EQ(PyramidLevelFor(0.146), 2);
    EXPECT_EQ(PyramidLevelFor(0.10), 3);
}

TEST(ZoomRaster, APyramidLevelAveragesPremultipliedPixels)
{
    // An odd-sized sheet: the last column repeats. Transparent pixels add no colour.
    const Sheet sheet(3, 2, [](int x, int y) { return (x == 0 && y == 0) ? 0xFFFF0000u : 0x00FFFFFFu; });
    ZoomPyramid pyramid;
    ASSERT_TRUE(pyramid.Ensure(sheet.rows, 1));
    ASSERT_EQ(pyramid.At(1).width, 2);
    ASSERT_EQ(pyramid.At(1).height, 1);
    EXPECT_EQ(pyramid.At(1).pixels[0], 0x40400000u) << "a quarter of opaque red";
    EXPECT_EQ(pyramid.At(1).pixels[1], 0x00000000u);
}

TEST(ZoomRaster, NothingForTheFitView)
{
    const Sheet sheet(10, 10, Opaque);
    SheetZoom zoom;
    zoom.Reset(10, 10);
    Target target;
    ZoomPyramid pyramid;
    EXPECT_TRUE(RenderZoomed(zoom, sheet.rows, pyramid, target.rows));
    for (uint32_t p : target.pixels) ASSERT_EQ(p, kBackground);
}

}  // namespace
