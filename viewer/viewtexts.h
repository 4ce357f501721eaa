#pragma once
// The texts the main window shows for a sheet: the dimension line of the info line
// and the seven column texts of one list row. Portable.

#include "framework/core/cstring.h"
#include "plist/pngcfg.h"

// Column 6 of a row: whether the sprite is stored rotated. A row reads back as
// rotated exactly when its text equals kRotatedYes.
extern const wchar_t kRotatedYes[];  // "是"
extern const wchar_t kRotatedNo[];   // "否"

// "宽=%f    高=%f    缩放比=%f" with the three values widened to double
// (six decimals each; four spaces before 高 and before 缩放比).
CString DimensionLine(float width, float height, float scale);

// Row `index` of the sprite list: index, name, w, h, x, y ("%d"), rotated (是/否).
struct RowTexts {
    CString col[7];
};
RowTexts MakeRowTexts(int index, const PNGCfg& cfg);
