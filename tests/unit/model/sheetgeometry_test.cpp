/*
 * Pins down the arithmetic between a sheet and its place in the window: the scale that fits it
 * into an 800 x 600 box without enlarging it, the way back from a client point to a sheet pixel,
 * the hit test on a sprite's rectangle and the mark laid over it. The drawn sheet's corner is at
 * client (20, 50), so the two mappings subtract or add that offset. The functions get all they
 * need as arguments and can be called in any order. Tables hold the ordinary cases, separate tests
 * the ends of int and a zero scale.
 */
#include "model/sheetgeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/records.h"

namespace {

struct ScaleCase {
    float width, height;
    float scale;  // the expected single-precision scale
    int drawnW, drawnH;
};

TEST(SheetScale, FitsIntoTheBoxInSinglePrecisionAndDrawsTruncatedSizes)
{
    const ScaleCase cases[] = {
        {1000, 500, 0.8f, 800, 400},        // width decides
        {400, 300, 1.0f, 400, 300},         // both quotients 2: capped to 1
        {1600, 1200, 0.5f, 800, 600},       // the quotients tie
        {803, 100, 0.99626398f, 799, 99},   // 803 * scale = 799.99997...: 799, not 800
        {500, 900, 0.66666669f, 333, 600},  // height decides
        {800, 600, 1.0f, 800, 600},         // exactly the box
        {0, 0, 1.0f, 0, 0},                 // a sheet that failed to load
        {1000, 0, 0.8f, 800, 0},            // zero height: +infinity never wins
        {0, 1200, 0.5f, 0, 600},            // zero width
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const float scale = ComputeScale(c.width, c.height);
        // Compared exactly, without a tolerance: the drawn sizes are truncated, so a scale one
        // float step higher can turn 799 into 800.
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(DrawnExtent(c.width, scale), c.drawnW);
        EXPECT_EQ(DrawnExtent(c.height, scale), c.drawnH);
    }
}

// The side of 100 gives a quotient of 8 or 6, so the other side alone decides the scale in each
// check.
TEST(SheetScale, IsRoundedToFloatBeforeTheCap)
{
    // 800 / 801 in double is below 1, and so is its float: the scale stays below 1.
    EXPECT_LT(ComputeScale(801, 100), 1.0f);
    // 600 / 599.99994 rounds to 1.0f exactly in float: capped to exactly 1.
    EXPECT_EQ(ComputeScale(100, 599.99994f), 1.0f);
}

TEST(SheetScale, DrawnExtentOfAnEmptyViewIsZero)
{
    // A cleared SheetView reports scale 0; the product has to be 0 whether or not an extent is
    // left.
    EXPECT_EQ(DrawnExtent(0, 0), 0);
    EXPECT_EQ(DrawnExtent(1000, 0), 0);
}

struct PointCase {
    int clientX, clientY;
    float scale;
    int sheetX, sheetY;
};

TEST(ClientToSheet, SubtractsTheCornerAndDividesTowardZero)
{
    // The corner comes off before the division: (1000, 700) at 0.5 is (980 / 0.5, 650 / 0.5) =
    // (1960, 1300). Nothing limits the result to the sheet, so callers can get negative pixels or
    // pixels past the far edge.
    const PointCase cases[] =
        {
            {30, 60, 1.0f, 10, 10},         {35, 65, 1.0f, 15, 15}, {36, 60, 1.0f, 16, 10},
            {20, 50, 1.0f, 0, 0},           {21, 51, 0.5f, 2, 2},   {19, 50, 0.5f, -2, 0},
            {19, 49, 0.8f, -1, -1},          // -1.25 truncates to -1: left of the corner is never 0
            {817, 50, 0.99626398f, 799, 0},  // 797 / 0.99626398 = 799.98...
            {1000, 700, 0.5f, 1960, 1300},
        };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.clientX << ", " << c.clientY << ") at " << c.scale);
        const SheetPoint pt = ClientToSheet(c.clientX, c.clientY, c.scale);
        EXPECT_EQ(pt.x, c.sheetX);
        EXPECT_EQ(pt.y, c.sheetY);
    }
}

TEST(ClientToSheet, ExtremeInputsSaturateInsteadOfOverflowing)
{
    // One pixel right of the corner is 1 / 0 = +infinity and one above it is -1 / 0 = -infinity;
    // each ends at its own end of int.
    const SheetPoint zero = ClientToSheet(21, 49, 0.0f);
    EXPECT_EQ(zero.x, INT_MAX);
    EXPECT_EQ(zero.y, INT_MIN);
    // On the corner itself 0 / 0 is not a number, which has to become 0, since converting it
    // straight to int is undefined.
    const SheetPoint corner = ClientToSheet(20, 50, 0.0f);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    // INT_MIN - 20 does not fit in an int, so the subtraction needs a wider type even before the
    // division by 0.001.
    const SheetPoint far = ClientToSheet(INT_MIN, INT_MAX, 1e-3f);
    EXPECT_EQ(far.x, INT_MIN);
    EXPECT_EQ(far.y, INT_MAX);
}

struct HitCase {
    int x, y;
    bool hit;
};

TEST(HitTest, UnrotatedRecordIncludesBothEnds)
{
    // Both ends count, so a width of 5 at x = 10 hits the six columns 10 to 15, and neighbours
    // that touch share a column.
    const Sprite cfg = MakeSprite("a", 10, 10, 5, 5);
    const HitCase cases[] = {
        {10, 10, true},  {15, 15, true}, {12, 13, true},  {15, 10, true}, {10, 15, true},
        {16, 10, false}, {9, 10, false}, {10, 16, false}, {10, 9, false}, {16, 16, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(HitTest({c.x, c.y}, cfg), c.hit);
    }
}

TEST(HitTest, RotatedRecordSwapsWidthAndHeight)
{
    // Turned, the 10 x 4 record covers columns 0 to 4 and rows 0 to 10. (10, 4) would hit it
    // unturned and has to miss here.
    const Sprite cfg = MakeSprite("r", 0, 0, 10, 4, true);
    const HitCase cases[] = {
        {4, 10, true}, {0, 0, true},   {4, 0, true},   {0, 10, true},
        {5, 0, false}, {0, 11, false}, {10, 4, false}, {-1, 0, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(HitTest({c.x, c.y}, cfg), c.hit);
    }
}

TEST(HitTest, FarEdgesDoNotOverflow)
{
    // x + w and y + h exceed the int range: computed in 32 bits they would wrap
    // negative and nothing would hit.
    const Sprite wide = MakeSprite("w", INT_MAX - 5, INT_MAX - 1, 10, 10);
    EXPECT_TRUE(HitTest({INT_MAX, INT_MAX}, wide));
    EXPECT_TRUE(HitTest({INT_MAX - 5, INT_MAX - 1}, wide));
    EXPECT_FALSE(HitTest({INT_MAX - 6, INT_MAX}, wide));

    // Here the height supplies the far column and the width of 1 the last row, so y = 1 hits and y
    // = 2 misses.
    const Sprite rotated = MakeSprite("r", INT_MAX - 1, 0, 1, INT_MAX, true);
    EXPECT_TRUE(HitTest({INT_MAX, 1}, rotated));
    EXPECT_FALSE(HitTest({INT_MAX, 2}, rotated));

    // The far edge is INT_MIN - 1; wrapped to 32 bits it would be INT_MAX and the point would hit.
    const Sprite negative = MakeSprite("n", INT_MIN, INT_MIN, -1, -1);
    EXPECT_FALSE(HitTest({INT_MIN, INT_MIN}, negative));  // an inverted rectangle holds nothing
}

struct MarkCase {
    int x, y, w, h;
    bool rotated;
    float scale;
    MarkRect mark;
};

TEST(MarkFromRow, ScalesTheRowIntoClientPixels)
{
    // Position is scaled and offset, size only scaled: x = 100 at 0.5 gives 50 + 20 = 70, and a
    // width of 30 gives 15. Rotation swaps width and height but leaves the corner alone.
    const MarkCase cases[] = {
        {100, 40, 30, 20, false, 0.5f, {70, 70, 15, 10}},
        {100, 40, 30, 20, true, 0.5f, {70, 70, 10, 15}},
        {0, 0, 0, 0, false, 1.0f, {20, 50, 0, 0}},
        {10, 10, 5, 7, true, 1.0f, {30, 60, 7, 5}},
        // 803 * 0.99626398 = 799.99997: the corner and the size truncate in double
        // (in single precision the product would round up to 800).
        {803, 803, 803, 100, false, 0.99626398f, {819, 849, 799, 99}},
        {3, 3, 3, 3, false, 0.8f, {22, 52, 2, 2}},
        {-30, -30, 0, 0, false, 1.0f, {-10, 20, 0, 0}},
        {-100, -200, 0, 0, false, 0.5f, {-30, -50, 0, 0}},  // -30.0 stays -30
        {-25, -101, 0, 0, false, 1.0f, {-5, -51, 0, 0}},
        {-41, 0, 0, 0, false, 0.5f, {0, 50, 0, 0}},  // -0.5 truncates toward zero
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h
                                        << (c.rotated ? " rotated" : "") << " at " << c.scale);
        const MarkRect m = MarkFromRow(c.x, c.y, c.w, c.h, c.rotated, c.scale);
        EXPECT_EQ(m.x, c.mark.x);
        EXPECT_EQ(m.y, c.mark.y);
        EXPECT_EQ(m.w, c.mark.w);
        EXPECT_EQ(m.h, c.mark.h);
    }
}

TEST(MarkFromRow, ExtremeRowValuesSaturate)
{
    const MarkRect m = MarkFromRow(INT_MAX, INT_MIN, INT_MAX, INT_MIN, false, 1.0f);
    // INT_MAX + 20 is out of range and stops at INT_MAX.
    EXPECT_EQ(m.x, INT_MAX);
    // This sum is in range and has to be exact; single precision would round it to INT_MIN.
    EXPECT_EQ(m.y, INT_MIN + 50);
    EXPECT_EQ(m.w, INT_MAX);
    EXPECT_EQ(m.h, INT_MIN);
}

}  // namespace
