#pragma once
// Where the sheet sits in the main window and how window pixels map to sheet pixels:
// the display scale, the drawn size, the client-to-sheet conversion, the hit test of
// one sprite record, the marked rectangle, and the scan that runs on every pointer
// move and click. Portable: no window system involved.
//
// Numbers follow one rule: sizes and the scale are single-precision floats, every
// computation with them runs in double precision, and every conversion to int
// truncates toward zero (saturating at the int range instead of overflowing).

#include "framework/core/clist.h"
#include "plist/pngcfg.h"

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

// True when pt lies in the record's rectangle, both ends included:
// x <= pt.x <= x + w and y <= pt.y <= y + h, with w and h swapped for a rotated
// record. The far edges are computed in 64 bits, so large values cannot overflow.
bool HitTest(SheetPoint pt, const PNGCfg& cfg);

// The marked rectangle in client pixels for a list row's values:
// corner trunc(v * scale + offset), size trunc(v * scale), width and height swapped
// when the row is rotated.
struct MarkRect {
    int x, y, w, h;
};
MarkRect MarkFromRow(int x, int y, int w, int h, bool rotated, float scale);

// Tests pt against records 0 .. count-2 in list order (the list's last record is the
// descriptor's trailing pseudo-record and is never tested) and calls
// onHit(const PNGCfg&) for every hit, so the last hit acts last. Each record is
// reached by its index; its rectangle is tested where it lies, and a record that
// is hit is copied out and the copy handed to onHit, as the main window does.
// (Copying only the records that are hit keeps a pointer move from touching every
// record's name.)
template <class OnHit>
void ForEachHit(const CList<PNGCfg, PNGCfg>& list, SheetPoint pt, OnHit onHit)
{
    for (int i = 0; i < list.GetCount() - 1; ++i) {
        const PNGCfg& stored = list.GetAt(list.FindIndex(i));
        if (HitTest(pt, stored)) {
            const PNGCfg cfg = stored;
            onHit(cfg);
        }
    }
}
