#include "model/sheetgeometry.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// trunc(v) as an int, saturating at the int range; NaN gives 0.
int TruncToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);  // the conversion truncates toward zero
}

// fit / size in double, rounded to single precision; a zero size gives +infinity.
float FitQuotient(double fit, float size)
{
    if (size == 0.0f) return std::numeric_limits<float>::infinity();
    return static_cast<float>(fit / static_cast<double>(size));
}

}  // namespace

float ComputeScale(float width, float height)
{
    const float qW = FitQuotient(kFitWidth, width);
    const float qH = FitQuotient(kFitHeight, height);
    float scale = qH > qW ? qW : qH;
    if (scale >= 1.0f) scale = 1.0f;
    return scale;
}

int DrawnExtent(float size, float scale)
{
    return TruncToInt(static_cast<double>(size) * static_cast<double>(scale));
}

SheetPoint ClientToSheet(int clientX, int clientY, float scale)
{
    // The offsets in 64 bits: a client coordinate near the int range cannot overflow.
    const long long dx = static_cast<long long>(clientX) - kImageLeft;
    const long long dy = static_cast<long long>(clientY) - kImageTop;
    const double s = static_cast<double>(scale);
    if (s == 0.0) {
        const auto saturate = [](long long d) { return d == 0 ? 0 : (d > 0 ? INT_MAX : INT_MIN); };
        return {saturate(dx), saturate(dy)};
    }
    return {TruncToInt(static_cast<double>(dx) / s), TruncToInt(static_cast<double>(dy) / s)};
}

HitRect HitRectOf(const Sprite& sprite)
{
    const long long left = sprite.x;
    const long long top = sprite.y;
    return {left, top, left + sprite.SheetWidth(), top + sprite.SheetHeight()};
}

MarkRect MarkFromRow(int x, int y, int w, int h, bool rotated, float scale)
{
    const double s = static_cast<double>(scale);
    MarkRect mark;
    mark.x = TruncToInt(x * s + kImageLeft);
    mark.y = TruncToInt(y * s + kImageTop);
    const int drawnW = TruncToInt(w * s);
    const int drawnH = TruncToInt(h * s);
    mark.w = rotated ? drawnH : drawnW;
    mark.h = rotated ? drawnW : drawnH;
    return mark;
}
