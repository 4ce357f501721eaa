#pragma once
// The texts the main window shows for a sheet: the dimension line of the info line
// and the seven column texts of one list row. The lister prints the same rows.
// Portable.

#include <cstddef>
#include <string>

#include "framework/core/cstring.h"
#include "record/sprite.h"

// "宽=%f    高=%f    缩放比=%f" with the three values widened to double
// (six decimals each; four spaces before 高 and before 缩放比).
CString DimensionLine(float width, float height, float scale);

// Row `index` of the sprite list has seven columns: index, name, w, h, x, y
// ("%d") and whether the sprite is stored rotated ("是" / "否").
constexpr int kColumnCount = 7;
extern const char kRotatedYes[];  // "是" in UTF-8
extern const char kRotatedNo[];   // "否" in UTF-8

// The UTF-8 text of one column of row `index`.
std::string CellText(int index, const Sprite& sprite, int column);

// The most bytes a column's text takes, the name's aside: "-2147483648".
constexpr size_t kMaxCellBytes = 11;
// Writes the same text at `out`, which has room for it (kMaxCellBytes, or the
// name's size in the name's column), and returns the end of what it wrote: for
// many rows, with no string of its own.
char* WriteCellText(char* out, int index, const Sprite& sprite, int column);
