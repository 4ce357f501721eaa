// The animation preview without its window: steps over time, play and pause,
// stepping, speed, zoom, the title, and the picture it draws.
#include "model/animplayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/images.h"

namespace {

TEST(AnimPlayer, PlaysEachStepForItsDurationAndLoops)
{
    AnimPlayer p;
    // The second argument is the time at which play starts, on the same clock as Advance and
    // UntilNext, so the first boundary is at 1000 + 100.
    p.SetSteps({100, 50, 200}, 1000);
    EXPECT_TRUE(p.Playing());
    EXPECT_EQ(p.Step(), 0u);
    EXPECT_DOUBLE_EQ(p.UntilNext(1000), 100);
    EXPECT_FALSE(p.Advance(1099));
    // A step ends exactly on its boundary: at 1099 nothing changes, at 1100 step 1 is already
    // shown.
    EXPECT_TRUE(p.Advance(1100));
    EXPECT_EQ(p.Step(), 1u);
    EXPECT_DOUBLE_EQ(p.UntilNext(1120), 30);
    EXPECT_TRUE(p.Advance(1150));
    EXPECT_EQ(p.Step(), 2u);
    EXPECT_TRUE(p.Advance(1350));
    EXPECT_EQ(p.Step(), 0u);  // looped
    // Late by many loops (350 ms each): the step of the time, at once.
    EXPECT_TRUE(p.Advance(1350 + 350 * 1000 + 120));
    // 120 ms into a loop is past the first 100 and within the following 50.
    EXPECT_EQ(p.Step(), 1u);
}

TEST(AnimPlayer, SpaceArrowsAndSpeed)
{
    AnimPlayer p;
    p.SetSteps({100, 100, 100, 100}, 0);
    p.TogglePlay(10);
    EXPECT_FALSE(p.Playing());
    // While paused the wait is negative: no step is due.
    EXPECT_LT(p.UntilNext(500), 0);
    EXPECT_FALSE(p.Advance(10000));
    EXPECT_EQ(p.Step(), 0u);
    p.StepBy(1);
    EXPECT_EQ(p.Step(), 1u);
    p.StepBy(-2);
    EXPECT_EQ(p.Step(), 3u);  // round the loop
    p.StepBy(1);
    EXPECT_EQ(p.Step(), 0u);
    // Neither the long pause nor the 10 ms played before it counts towards the step.
    p.TogglePlay(20000);
    EXPECT_TRUE(p.Playing());
    EXPECT_DOUBLE_EQ(p.UntilNext(20000), 100);  // the shown step, whole
    p.StepBy(1);
    EXPECT_FALSE(p.Playing());  // stepping pauses

    AnimPlayer q;
    q.SetSteps({100, 100}, 0);
    EXPECT_DOUBLE_EQ(q.Speed(), 1);
    EXPECT_TRUE(q.Faster(50));  // half the step seen: half of the faster step left
    EXPECT_DOUBLE_EQ(q.Speed(), 1.5);
    // At speed 1.5 the step lasts 66.7 ms and 33.3 are left. A change of speed keeps the share
    // already played, not the milliseconds.
    EXPECT_NEAR(q.UntilNext(50), 100 / 1.5 / 2, 1e-9);
    // This loop and the next end because Faster and Slower return false once the speed is at its
    // limit.
    while (q.Faster(50)) {}
    EXPECT_DOUBLE_EQ(q.Speed(), 4);
    while (q.Slower(50)) {}
    EXPECT_DOUBLE_EQ(q.Speed(), 0.1);
}

TEST(AnimPlayer, ZeroDurationsStillMoveAtABoundedRate)
{
    AnimPlayer p;
    p.SetSteps({0, 0, 0}, 0);
    // Three steps of 0 ms would make a loop without length, in which no time can be placed, so a
    // zero duration counts as kMinStepMs.
    EXPECT_DOUBLE_EQ(p.UntilNext(0), kMinStepMs);
    EXPECT_TRUE(p.Advance(1e9));  // returns, whatever the time
}

TEST(AnimPlayer, ZoomLevelsAndFit)
{
    AnimPlayer p;
    EXPECT_DOUBLE_EQ(p.Zoom(), 1);
    EXPECT_TRUE(p.ZoomIn());
    EXPECT_DOUBLE_EQ(p.Zoom(), 1.5);
    EXPECT_TRUE(p.ZoomOut());
    EXPECT_TRUE(p.ZoomOut());
    EXPECT_DOUBLE_EQ(p.Zoom(), 0.75);
    // 400 / 92 is about 4.3, so the limit in the last argument decides.
    p.ZoomToFit(72, 92, 400, 400, 4);
    EXPECT_DOUBLE_EQ(p.Zoom(), 4);
    // 400 / 300 is about 1.33. The fit goes down to a zoom level, since 1.5 would need 450 pixels.
    p.ZoomToFit(300, 200, 400, 400, 4);
    EXPECT_DOUBLE_EQ(p.Zoom(), 1);
    // The wide side decides: 400 / 1000 is 0.4, and the level taken below it is 0.25.
    p.ZoomToFit(1000, 100, 400, 400, 4);
    EXPECT_DOUBLE_EQ(p.Zoom(), 0.25);
}

TEST(AnimPlayer, TitleHasNameStepOfStepsAndSpeed)
{
    // Steps count from 0 in the code and from 1 in the title, so step 2 reads as 3.
    EXPECT_EQ(std::wstring(AnimTitle("hero/run", 2, 8, 1).GetString()), L"hero/run \u2014 3 / 8 \u2014 1\u00d7");
    EXPECT_EQ(std::wstring(AnimTitle("奔跑", 0, 4, 0.25).GetString()), L"奔跑 \u2014 1 / 4 \u2014 0.25\u00d7");
}

// The picture is stored row by row, so w must be the width of the window drawn into, not that of
// the frame.
uint32_t At(const std::vector<uint32_t>& picture, int w, int x, int y)
{
    return picture[size_t(y) * size_t(w) + size_t(x)];
}

Image Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

TEST(RenderPreview, OpaquePixelsExactlyBlocksAboveOneHundredPercent)
{
    const Image frame = PatternSheet(5, 3);  // alpha 0x80 and more: make it opaque
    Image opaque = frame;
    for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    std::vector<uint32_t> picture;
    RenderPreview(opaque, 3, 40, 20, 0x123456, picture);
    const PreviewPlace place = PlacePreview(5, 3, 3, 40, 20);
    // The 15 x 9 picture is centred with the half pixel dropped: 25 / 2 gives 12 and 11 / 2 gives
    // 5.
    EXPECT_EQ(place.left, (40 - 15) / 2);
    EXPECT_EQ(place.top, (20 - 9) / 2);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 15; ++x) {
            const uint8_t* p = opaque.Row(y / 3) + size_t(x / 3) * 4;
            EXPECT_EQ(At(picture, 40, place.left + x, place.top + y), uint32_t(p[0] << 16 | p[1] << 8 | p[2]))
                << x << "," << y;
        }
    }
    EXPECT_EQ(At(picture, 40, 0, 0), 0x123456u);
    EXPECT_EQ(At(picture, 40, place.left + 15, place.top), 0x123456u);
}

TEST(RenderPreview, TransparencyShowsTheCheckerboard)
{
    const Image clear = Solid(32, 32, 255, 0, 0, 0);
    std::vector<uint32_t> picture;
    RenderPreview(clear, 1, 32, 32, 0, picture);
    EXPECT_EQ(At(picture, 32, 0, 0), kCheckerLight);
    EXPECT_EQ(At(picture, 32, kCheckerCell, 0), kCheckerDark);
    EXPECT_EQ(At(picture, 32, kCheckerCell, kCheckerCell), kCheckerLight);
    EXPECT_EQ(At(picture, 32, 0, kCheckerCell), kCheckerDark);
    // Half-transparent red over the light square.
    const Image half = Solid(8, 8, 255, 0, 0, 128);
    RenderPreview(half, 1, 8, 8, 0, picture);
    // Green and blue come from the square beneath, weighted by 255 - 128 = 127.
    EXPECT_EQ(At(picture, 8, 0, 0), uint32_t((255 << 16) | (127 << 8) | 127));
}

TEST(RenderPreview, BelowOneHundredPercentEachPixelIsTheMean)
{
    // A 4 x 2 frame of opaque black and white columns at 50 %: grey.
    Image frame = Solid(4, 2, 0, 0, 0, 255);
    // Setting three bytes makes columns 1 and 3 white and leaves their alpha at 255.
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 4; x += 2) std::memset(frame.Row(y) + x * 4, 255, 3);
    std::vector<uint32_t> picture;
    RenderPreview(frame, 0.5, 2, 1, 0, picture);
    // Two black and two white pixels average 127.5, which rounds up to 0x80.
    EXPECT_EQ(At(picture, 2, 0, 0), 0x808080u);
    EXPECT_EQ(At(picture, 2, 1, 0), 0x808080u);
}

TEST(RenderPreview, AFrameLargerThanTheWindowIsCutNotOverrun)
{
    const Image frame = Solid(100, 100, 10, 20, 30, 255);
    std::vector<uint32_t> picture;
    RenderPreview(frame, 4, 30, 20, 0, picture);
    ASSERT_EQ(picture.size(), 600u);
    for (uint32_t p : picture) EXPECT_EQ(p, 0x0A141Eu);
    // The vector still holds 600 pixels here; a window without area must empty it.
    RenderPreview(frame, 1, 0, 0, 0, picture);
    EXPECT_TRUE(picture.empty());
}

}  // namespace
