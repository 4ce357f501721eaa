#pragma once
// PNGCfg: one sprite of a sheet, as the descriptor gives it.
// x, y: the sprite's top-left corner in sheet pixels; w, h: its upright size.
// When bRotated, it lies turned in the sheet: h pixels wide and w pixels tall.

#include "framework/core/cstring.h"

struct PNGCfg {
    CString strName;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool bRotated = false;
};
