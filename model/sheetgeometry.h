#pragma once
// Where the sheet sits in the main window and how window pixels map to sheet pixels:
// the display scale, the drawn size, the client-to-sheet conversion, the hit test of
// one sprite and the marked rectangle. Portable: no window system involved.
//
// Numbers follow one rule: sizes and the scale are single-precision floats, every
// computation with them runs in double precision, and every conversion to int
// truncates toward zero (saturating at the int range instead of overflowing).

#include "record/sprite.h"

// Client-pixel position of the sheet's top-left corner.
constexpr int kImageLeft = 20;
constexpr int kImageTop = 50;
// The box into which a sheet is scaled down.
constexpr double kFitWidth = 800;
constexpr double kFitHeight = 600;

// The display scale of a width x height sheet: the smaller of 800 / width and
// 600 / height, each rounded to single precision (a zero size gives +infinity),
// capped at exactly 1. A sheet that failed to load (0 x 0) gets 1.
float ComputeScale(float width, float height);

// The drawn length of a sheet side: trunc(size * scale) in double precision.
int DrawnExtent(float size, float scale);

// A point in pixels of the sheet as stored in its file (origin at its top-left pixel).
struct SheetPoint {
    int x;
    int y;
};

// Client point -> sheet pixels: trunc((clientX - 20) / scale), trunc((clientY - 50) / scale).
// The offsets are integers, the quotient is taken in double from the float scale.
// Points left of or above the sheet map to -1 or less. A zero scale (nothing shown)
// gives saturated values; callers have no records to test then.
SheetPoint ClientToSheet(int clientX, int clientY, float scale);

// A sprite's rectangle on the sheet with both ends included, as the hit test sees
// it: left <= x <= right and top <= y <= bottom, where right = x + w and
// bottom = y + h (w and h swapped for a rotated sprite), computed in 64 bits so
// that large values cannot overflow.
struct HitRect {
    long long left, top, right, bottom;

    bool Holds(SheetPoint pt) const { return left <= pt.x && pt.x <= right && top <= pt.y && pt.y <= bottom; }
};
HitRect HitRectOf(const Sprite& sprite);

// True when pt lies in the sprite's rectangle, both ends included.
inline bool HitTest(SheetPoint pt, const Sprite& sprite)
{
    return HitRectOf(sprite).Holds(pt);
}

// The marked rectangle in client pixels for a sprite's values:
// corner trunc(v * scale + offset), size trunc(v * scale), width and height swapped
// when the sprite is rotated.
struct MarkRect {
    int x, y, w, h;
};
MarkRect MarkFromRow(int x, int y, int w, int h, bool rotated, float scale);
inline MarkRect MarkOf(const Sprite& s, float scale)
{
    return MarkFromRow(s.x, s.y, s.w, s.h, s.rotated, scale);
}
