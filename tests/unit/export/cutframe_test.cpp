// Cutting frames out of a sheet: orientation, untrimming, frames that leave the
// sheet, and the checks of the descriptor's numbers.
#include "export/cutframe.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/images.h"
#include "tests/support/records.h"

namespace {

// Reads the four bytes of pixel (x, y) as one value, so that two pixels can be compared in a
// single check. The number itself depends on the machine's byte order, so it is good only for
// comparing with another result of this function. Nothing checks the range: the caller keeps x and
// y inside the image.
uint32_t PixelAt(const Image& image, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, image.Row(y) + size_t(x) * 4, 4);
    return v;
}

// The expected image, one pixel at a time from the definition: upright pixel
// (u, v) of a rotated frame is sheet pixel (x + h - 1 - v, y + u) (the frame lies
// turned clockwise); pixels off the sheet or outside the piece are transparent.
Image Expected(const Image& sheet, const Sprite& s, bool untrim)
{
    // Untrimming has an effect only on a sprite that carries a trim. Without one, or with untrim
    // off, the image is just the upright piece, w x h. Those two are the upright size even when
    // the sprite lies turned on the sheet.
    const bool placed = untrim && s.trim;
    Image out;
    out.width = placed ? s.trim->sourceW : s.w;
    out.height = placed ? s.trim->sourceH : s.h;
    // The zero fill is the transparent result for each pixel that the loop below skips, whether in
    // the margins of a trim or off the sheet.
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    for (int oy = 0; oy < out.height; ++oy) {
        for (int ox = 0; ox < out.width; ++ox) {
            // Moves from the output image to the piece. With a 7 x 5 piece placed at (3, 2) in a
            // 12 x 9 source, output pixel (3, 2) is u = 0, v = 0 and (9, 6) is the last one, u =
            // 6, v = 4; pixels around these are margin.
            const long long u = ox - (placed ? s.trim->left : 0);
            const long long v = oy - (placed ? s.trim->top : 0);
            if (u < 0 || v < 0 || u >= s.w || v >= s.h) continue;
            // Counter-clockwise: upright pixel (u, v) is sheet pixel (x + v, y + w - 1 - u).
            const bool ccw = s.rotated && s.counterClockwise;
            // For a frame at (1, 1) of upright size 3 x 2, upright pixel (0, 0) is sheet pixel (1
            // + 2 - 1 - 0, 1 + 0) = (2, 1) when turned clockwise and (1 + 0, 1 + 3 - 1 - 0) = (1,
            // 3) when turned counter-clockwise. The sums are made in long long because the cases
            // below put frames next to INT_MAX and INT_MIN, where int would overflow.
            const long long sx = ccw ? s.x + v : s.rotated ? (long long)s.x + s.h - 1 - v : s.x + u;
            const long long sy = ccw ? (long long)s.y + s.w - 1 - u : s.rotated ? s.y + u : s.y + v;
            // This test has to come before the casts to int in the copy: only a coordinate known
            // to lie on the sheet is sure to survive the narrowing.
            if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
            std::memcpy(out.Row(oy) + size_t(ox) * 4, sheet.Row(int(sy)) + size_t(sx) * 4, 4);
        }
    }
    return out;
}

// The sprite lying turned counter-clockwise (libGDX, Spine).
Sprite Ccw(Sprite s)
{
    // Sets the direction alone and leaves rotated as the caller gave it, so a sprite that is not
    // rotated can carry the flag too. The parameter is a copy, and the caller's sprite stays as it
    // was.
    s.counterClockwise = true;
    return s;
}

// A trim whose format states no source size (CSS): the least canvas.
Sprite CssTrimmed(Sprite s, int left, int top)
{
    // The least canvas ends where the piece ends: a 7 x 5 piece at (3, 2) gets a source of 10 x 7,
    // with margins only on the left and at the top. Expected() does not look at sourceStated, so
    // CutFrame is required to place such a piece like one with a stated source.
    SpriteTrim t{left + s.w, top + s.h, left, top};
    t.sourceStated = false;
    s.trim = t;
    return s;
}

TEST(CutFrame, RotatedFrameIsTurnedCounterClockwise)
{
    // A 3 x 2 sprite (upright) lies on the sheet turned clockwise over columns
    // 1..2 and rows 1..3. Upright row 0 is sheet column 2 read downward; upright
    // row 1 is sheet column 1.
    const Image sheet = PatternSheet(4, 5);
    Image out;
    std::string error;
    ASSERT_TRUE(CutFrame(sheet, MakeSprite("frame", 1, 1, 3, 2, true), CutOptions{}, out, error)) << error;
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    // Indexed [v][u], each entry being {sheet x, sheet y}. The positions are written out by hand,
    // so this test does not lean on the formula in Expected(). The frame touches no edge of the 4
    // x 5 sheet, so a cut that is off by one still reads sheet pixels and not transparent ones.
    const int sheetPixelOf[2][3][2] = {{{2, 1}, {2, 2}, {2, 3}}, {{1, 1}, {1, 2}, {1, 3}}};
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(PixelAt(out, u, v), PixelAt(sheet, sheetPixelOf[v][u][0], sheetPixelOf[v][u][1]))
                << "upright pixel " << u << "," << v;
}

TEST(CutFrame, CounterClockwiseFrameIsTurnedClockwise)
{
    // The same 3 x 2 sprite lying turned counter-clockwise over columns 1..2 and
    // rows 1..3: upright row 0 is sheet column 1 read upward; upright row 1 is
    // sheet column 2.
    const Image sheet = PatternSheet(4, 5);
    Image out;
    std::string error;
    ASSERT_TRUE(CutFrame(sheet, Ccw(MakeSprite("frame", 1, 1, 3, 2, true)), CutOptions{}, out, error)) << error;
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    // The same layout as in the clockwise test. Both rows run from sheet row 3 up to row 1, and
    // the columns come in the opposite order, 1 before 2.
    const int sheetPixelOf[2][3][2] = {{{1, 3}, {1, 2}, {1, 1}}, {{2, 3}, {2, 2}, {2, 1}}};
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(PixelAt(out, u, v), PixelAt(sheet, sheetPixelOf[v][u][0], sheetPixelOf[v][u][1]))
                << "upright pixel " << u << "," << v;
    // Not rotated, the direction means nothing.
    Image plain, ccwPlain;
    ASSERT_TRUE(CutFrame(sheet, MakeSprite("frame", 1, 1, 3, 2), CutOptions{}, plain, error));
    ASSERT_TRUE(CutFrame(sheet, Ccw(MakeSprite("frame", 1, 1, 3, 2)), CutOptions{}, ccwPlain, error));
    EXPECT_TRUE(plain.rgba == ccwPlain.rgba);
}

TEST(CutFrame, MatchesThePixelByPixelDefinition)
{
    const Image sheet = PatternSheet(150, 110);
    // Sizes are upright, so a rotated case covers h columns and w rows: "rotated, one column" at x
    // = 149 with w = 110 and h = 1 covers exactly the last column of the sheet. Frames that lie
    // wholly off the sheet are no error; they must give a transparent image of their full size.
    const struct {
        const char* what;
        Sprite sprite;
    } cases[] = {
        {"inside", MakeSprite("frame", 3, 4, 20, 10, false)},
        {"rotated inside", MakeSprite("frame", 3, 4, 20, 10, true)},
        {"whole sheet", MakeSprite("frame", 0, 0, 150, 110, false)},
        {"rotated, larger than one copy block", MakeSprite("frame", 5, 2, 100, 70, true)},
        {"rotated, one column", MakeSprite("frame", 149, 0, 110, 1, true)},
        {"one pixel", MakeSprite("frame", 149, 109, 1, 1, false)},
        {"trimmed", MakeSprite("frame", 10, 20, 7, 5, false, Trim(12, 9, 3, 2))},
        {"rotated, trimmed", MakeSprite("frame", 10, 20, 7, 5, true, Trim(12, 9, 5, 4))},
        {"trim that fills the source", MakeSprite("frame", 1, 1, 7, 5, true, Trim(7, 5, 0, 0))},
        {"left of the sheet", MakeSprite("frame", -5, 3, 9, 4, false)},
        {"above the sheet", MakeSprite("frame", 2, -3, 4, 9, false)},
        {"past the right and bottom", MakeSprite("frame", 140, 100, 20, 30, false)},
        {"rotated, past the right and bottom", MakeSprite("frame", 140, 100, 20, 30, true)},
        {"rotated, left and above", MakeSprite("frame", -40, -7, 50, 45, true)},
        {"trimmed and partly outside", MakeSprite("frame", -3, 105, 8, 9, true, Trim(20, 20, 6, 1))},
        {"wholly right", MakeSprite("frame", 150, 0, 5, 5, false)},
        {"wholly below, rotated", MakeSprite("frame", 0, 110, 5, 5, true)},
        {"wholly left", MakeSprite("frame", -6, 0, 5, 5, false)},
        {"counter-clockwise inside", Ccw(MakeSprite("frame", 3, 4, 20, 10, true))},
        {"counter-clockwise, larger than one copy block", Ccw(MakeSprite("frame", 5, 2, 100, 70, true))},
        {"counter-clockwise, one row of the sheet", Ccw(MakeSprite("frame", 0, 109, 1, 150, true))},
        {"counter-clockwise, trimmed", Ccw(MakeSprite("frame", 10, 20, 7, 5, true, Trim(12, 9, 5, 4)))},
        {"counter-clockwise, past the right and bottom", Ccw(MakeSprite("frame", 140, 100, 20, 30, true))},
        {"counter-clockwise, left and above", Ccw(MakeSprite("frame", -40, -7, 50, 45, true))},
        {"counter-clockwise near INT_MIN", Ccw(MakeSprite("frame", INT_MIN, INT_MIN + 1, 16384, 16, true))},
        {"trim without a stated source", CssTrimmed(MakeSprite("frame", 10, 20, 7, 5), 3, 2)},
        {"rotated trim without a stated source", CssTrimmed(MakeSprite("frame", 10, 20, 7, 5, true), 0, 4)},
        {"near INT_MAX", MakeSprite("frame", INT_MAX - 2, INT_MAX - 3, 9, 7, false)},
        {"rotated near INT_MAX", MakeSprite("frame", INT_MAX, 10, 9, 7, true)},
        {"near INT_MIN", MakeSprite("frame", INT_MIN, INT_MIN + 1, 16384, 16, true)},
        {"large, reaching from outside", MakeSprite("frame", -16000, -200, 16384, 300, false)},
    };
    for (const auto& c : cases) {
        // A trimmed sprite gives two different images here, 12 x 9 and 7 x 5 for the case
        // "trimmed", while one without a trim must give the same image both times.
        for (bool untrim : {true, false}) {
            Image out;
            std::string error;
            ASSERT_TRUE(CutFrame(sheet, c.sprite, CutOptions{untrim}, out, error)) << c.what << ": " << error;
            const Image expected = Expected(sheet, c.sprite, untrim);
            ASSERT_EQ(out.width, expected.width) << c.what;
            ASSERT_EQ(out.height, expected.height) << c.what;
            // Compared as a plain bool so that a mismatch does not print the vectors: the largest
            // case alone holds 16384 x 300 x 4 = 19,660,800 bytes.
            EXPECT_TRUE(out.rgba == expected.rgba) << c.what << (untrim ? " (untrimmed)" : " (as cut)");
        }
    }
}

TEST(CutFrame, ReusedImageStartsTransparent)
{
    // A cut that fills every pixel, then a trimmed one into the same image: the
    // margins of the second must not keep pixels of the first.
    const Image sheet = PatternSheet(64, 64);
    Image out;
    std::string error;
    ASSERT_TRUE(CutFrame(sheet, MakeSprite("frame", 0, 0, 40, 40, false), CutOptions{}, out, error)) << error;
    // The second image is smaller, 30 x 30 x 4 = 3600 bytes after 40 x 40 x 4 = 6400, so merely
    // resizing the vector would keep old bytes. The piece fills 100 of its 900 pixels; the other
    // 800 must be cleared.
    const Sprite trimmed = MakeSprite("frame", 5, 5, 10, 10, true, Trim(30, 30, 12, 7));
    ASSERT_TRUE(CutFrame(sheet, trimmed, CutOptions{}, out, error)) << error;
    EXPECT_TRUE(out.rgba == Expected(sheet, trimmed, true).rgba);
}

TEST(CutFrame, RefusesNumbersThatDoNotFit)
{
    // A side may be 16384 at most, and the piece must fit its source: left 5 + width 4 = 9 is too
    // much for a source of 8. With left at INT_MAX that sum would overflow an int, and the frame
    // must be refused all the same. The cases with untrim off show that the piece's own size is
    // checked in both modes.
    const struct {
        Sprite sprite;
        bool untrim;
        const char* named;  // numbers the reason names
    } cases[] = {
        {MakeSprite("frame", 0, 0, 0, 5, false), true, "0 x 5"},
        {MakeSprite("frame", 0, 0, 5, -1, true), true, "5 x -1"},
        {MakeSprite("frame", 0, 0, 16385, 2, false), true, "16385 x 2"},
        {MakeSprite("frame", 0, 0, 2, 16385, true), false, "2 x 16385"},
        {MakeSprite("frame", 0, 0, INT_MAX, INT_MAX, false), true, "2147483647 x 2147483647"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(0, 5, 0, 0)), true, "0 x 5"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(8, -8, 0, 0)), true, "8 x -8"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(16385, 16, 0, 0)), true, "16385 x 16"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(16, INT_MAX, 0, 0)), true, "16 x 2147483647"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(8, 8, -1, 0)), true, "(-1, 0)"},
        {MakeSprite("frame", 0, 0, 4, 4, true, Trim(8, 8, 0, -2)), true, "(0, -2)"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(8, 8, 5, 0)), true, "8 x 8"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(8, 8, 0, 5)), true, "(0, 5)"},
        {MakeSprite("frame", 0, 0, 4, 4, false, Trim(8, 8, INT_MAX, 0)), true, "2147483647"},
        {MakeSprite("frame", 0, 0, 9, 4, false, Trim(8, 8, 0, 0)), true, "9 x 4"},
        {MakeSprite("frame", 0, 0, 16385, 4, false, Trim(8, 8, 0, 0)), false, "16385 x 4"},
    };
    const Image sheet = PatternSheet(8, 8);
    for (const auto& c : cases) {
        Image out;
        out.width = 1;
        out.height = 1;
        // One pixel with known bytes, so that any write to the image by a refused cut shows up in
        // the checks at the end of the loop.
        out.rgba = {1, 2, 3, 4};
        std::string error;
        int w = -7, h = -7;
        EXPECT_FALSE(FrameImageSize(c.sprite, CutOptions{c.untrim}, w, h, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.back(), '.') << error;
        // Cleared so that the reason checked next has to come from CutFrame and cannot be left
        // over from FrameImageSize.
        error.clear();
        EXPECT_FALSE(CutFrame(sheet, c.sprite, CutOptions{c.untrim}, out, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(out.width, 1);
        EXPECT_EQ(out.rgba, (std::vector<uint8_t>{1, 2, 3, 4}))
            << "a refused frame leaves the image as it was";
    }
}

TEST(CutFrame, TrimDataIsOnlyCheckedWhenUsed)
{
    // Not untrimming, the upright piece is all that is made: a source size that
    // could not be made is no reason to refuse it.
    const Sprite s = MakeSprite("frame", 1, 1, 4, 3, false, Trim(100000, 2, -5, 0));
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(FrameImageSize(s, CutOptions{false}, w, h, error)) << error;
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    // The same sprite is refused once its trim is used: the source width 100000 is above 16384,
    // and left is negative.
    EXPECT_FALSE(FrameImageSize(s, CutOptions{true}, w, h, error));
}

TEST(CutFrame, LargestSizesAreAccepted)
{
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(FrameImageSize(MakeSprite("frame", 0, 0, 16384, 16384, true), CutOptions{}, w, h, error))
        << error;
    // The piece ends exactly at the edge of its source, 16383 + 1 = 16384 on both axes, and the
    // size returned is that of the source, not of the 1 x 1 piece. Only the size is asked for,
    // since an image this large would take 1 GiB.
    EXPECT_TRUE(FrameImageSize(MakeSprite("frame", 0, 0, 1, 1, false, Trim(16384, 16384, 16383, 16383)),
                               CutOptions{}, w, h, error))
        << error;
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 16384);
}

TEST(CutFrame, RefusesASheetWhosePixelsDoNotMatchItsSize)
{
    Image sheet = PatternSheet(4, 4);
    // Leaves 60 bytes where 4 x 4 pixels need 64. The frame cut below does not reach the lost last
    // pixel, so the refusal must come from checking the whole sheet and not just the part that is
    // read.
    sheet.rgba.resize(sheet.rgba.size() - 4);
    Image out;
    std::string error;
    EXPECT_FALSE(CutFrame(sheet, MakeSprite("frame", 0, 0, 2, 2, false), CutOptions{}, out, error));
    EXPECT_NE(error.find("4 x 4"), std::string::npos) << error;
}

TEST(CutFrame, FrameInsideSheet)
{
    // The sheet is 10 x 8. A rotated frame swaps its sides on it: 10 x 8 turned needs 10 rows and
    // does not fit, while 8 x 10 turned fits exactly. The two INT_MAX cases must come out as
    // outside although position plus size overflows an int in the first, and the second covers
    // INT_MAX columns.
    const struct {
        Sprite sprite;
        bool inside;
    } cases[] = {
        {MakeSprite("frame", 0, 0, 10, 8, false), true},
        {MakeSprite("frame", 0, 0, 10, 8, true), false},
        {MakeSprite("frame", 0, 0, 8, 10, true), true},
        {MakeSprite("frame", -1, 0, 2, 2, false), false},
        {MakeSprite("frame", 0, -1, 2, 2, false), false},
        {MakeSprite("frame", 9, 7, 1, 1, false), true},
        {MakeSprite("frame", 9, 7, 2, 1, false), false},
        {MakeSprite("frame", INT_MAX, 0, 1, 1, false), false},
        {MakeSprite("frame", 0, 7, 1, INT_MAX, true), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameInsideSheet(c.sprite, 10, 8), c.inside)
            << c.sprite.x << "," << c.sprite.y << " " << c.sprite.w << "x" << c.sprite.h;
}

}  // namespace
