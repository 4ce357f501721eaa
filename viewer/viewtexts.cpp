/*
 * Builds display strings from a sheet's measurements and a sprite's settings; results are returned
 * by value and no state is kept, so calls can come in any order.
 */
#include "viewer/viewtexts.h"

const wchar_t kRotatedYes[] = L"是";
const wchar_t kRotatedNo[] = L"否";

CString DimensionLine(float width, float height, float scale)
{
    CString line;
    line.Format(L"宽=%f    高=%f    缩放比=%f", static_cast<double>(width), static_cast<double>(height),
                static_cast<double>(scale));
    return line;
}

namespace {

CString IntText(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

RowTexts MakeRowTexts(int index, const PNGCfg& cfg)
{
    RowTexts row;
    row.col[0] = IntText(index);
    row.col[1] = cfg.strName;
    row.col[2] = IntText(cfg.w);
    row.col[3] = IntText(cfg.h);
    row.col[4] = IntText(cfg.x);
    row.col[5] = IntText(cfg.y);
    // Uses the shared constants, so a comparison with kRotatedYes finds exactly this text.
    row.col[6] = cfg.bRotated ? kRotatedYes : kRotatedNo;
    return row;
}
