#pragma once
// Taking one sprite out of its sheet: the pixel work of unpacking. Portable.
//
// A frame's rectangle is cut from the sheet; a rotated frame (which lies on the
// sheet turned 90 degrees clockwise, or counter-clockwise where the sprite says so,
// over h columns and w rows) is turned back upright. Where the format states no
// source size (Sprite::trim's sourceStated false), the trim's least canvas is the
// source: the piece at (left, top) in (left + w) x (top + h). Where the sprite has trim data and untrimming is asked for, the upright
// piece is placed at its trimmed position (left, top) in a transparent image of
// its source size, which gives back the image as it was before packing; otherwise
// the image is the upright piece, w x h.
//
// The numbers come from a descriptor file and are checked before anything is
// allocated: w and h positive; without untrimming w, h <= 16384; with it the
// source size positive and at most 16384 x 16384, and the trimmed rectangle inside
// it (left, top >= 0, left + w <= sourceW, top + h <= sourceH). Trim data is only
// checked when it is used. A frame that fails is refused with a short sentence
// naming the numbers.
//
// Part of a frame may lie outside the sheet (a damaged or mismatched descriptor):
// the part inside is cut, the rest of the image stays transparent, and nothing
// outside the sheet's pixels is read. Sheet coordinates may be any int values.

#include <string>

#include "codec/image.h"
#include "record/sprite.h"

struct CutOptions {
    // Place the piece in an image of its source size when the sprite has trim data.
    bool untrim = true;
};

// The size of the image CutFrame makes for sprite, after the checks above. Returns
// false with the reason in error when the frame is refused.
bool FrameImageSize(const Sprite& sprite, const CutOptions& options, int& width, int& height,
                    std::string& error);

// Cuts sprite out of sheet into out (out's buffer is reused when large enough).
// Returns false with the reason in error, leaving out unchanged, when the frame is
// refused or sheet's pixel buffer does not match its size.
bool CutFrame(const Image& sheet, const Sprite& sprite, const CutOptions& options, Image& out,
              std::string& error);

// Whether every pixel of the frame's rectangle lies on a sheetWidth x sheetHeight
// sheet (a frame that does not is still cut, with transparent pixels where it leaves
// the sheet).
bool FrameInsideSheet(const Sprite& sprite, int sheetWidth, int sheetHeight);
