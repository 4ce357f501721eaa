/*
 * Draws a zoomed sheet over the background already in the target buffer. RenderZoomed clips the
 * view area to the target, then takes one of two paths: RenderSharp copies single sheet pixels,
 * while RenderSmooth first has the pyramid filled down to the level it needs and then mixes four
 * neighbours from it. Both work out the horizontal positions once and reuse them for each row. The
 * sheet has straight alpha and the pyramid premultiplied alpha, so each path has its own blend.
 */
#include "model/zoomraster.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// round(v / 255) for v in [0, 255 * 255].
uint32_t Div255(uint32_t v)
{
    v += 128;
    // Replaces the division with shifts: for v = 25600 (200 * 128) the sum is 25728, and (25728 +
    // 100) >> 8 gives 100.
    return (v + (v >> 8)) >> 8;
}

uint32_t Premultiply(uint32_t pixel)
{
    const uint32_t a = pixel >> 24;
    if (a == 255) return pixel;
    if (a == 0) return 0;
    return (a << 24) | (Div255(Channel(pixel, 16) * a) << 16) | (Div255(Channel(pixel, 8) * a) << 8) |
           Div255(Channel(pixel, 0) * a);
}

// Straight-alpha `src` over opaque `dst`.
uint32_t BlendStraight(uint32_t src, uint32_t dst)
{
    // The weights a and 255 - a add up to 255, so the sum passed to Div255 stays within its range.
    const uint32_t a = src >> 24;
    if (a == 255) return src | 0xFF000000u;
    if (a == 0) return dst | 0xFF000000u;
    const uint32_t na = 255 - a;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= Div255(Channel(src, shift) * a + Channel(dst, shift) * na) << shift;
    return out;
}

// Premultiplied `src` over opaque `dst`.
uint32_t BlendPremultiplied(uint32_t src, uint32_t dst)
{
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    const uint32_t na = 255 - a;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min<uint32_t>(255, Channel(src, shift) + Div255(Channel(dst, shift) * na)) << shift;
    return out;
}

// The grid's pixel: a light pixel darkened, a dark one lightened.
uint32_t GridOver(uint32_t pixel)
{
    const uint32_t r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    // The weights 2, 5 and 1 add up to 8, hence the threshold of 128 * 8. White then becomes 159
    // per channel and black 95, so the line shows on both.
    const bool light = (r * 2 + g * 5 + b) >= 128 * 8;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = Channel(pixel, shift);
        out |= (light ? c * 5 / 8 : c + (255 - c) * 3 / 8) << shift;
    }
    return out;
}

// The mean of four premultiplied pixels, rounded.
uint32_t Mean4(uint32_t p, uint32_t q, uint32_t r, uint32_t s)
{
    // Adding 2 before the shift rounds halves up: 255, 255, 0 and 0 give 512 >> 2 = 128. Four
    // times 255 still gives 255, so no channel spills into another.
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8)
        out |= ((Channel(p, shift) + Channel(q, shift) + Channel(r, shift) + Channel(s, shift) + 2) >> 2)
               << shift;
    return out;
}

// a + (b - a) * w / 128 for each of the four channels at once, w in [0, 128]: red
// and blue, then alpha and green, each pair in the 16-bit halves of one word.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w)
{
    // The weights add up to 128, so each half reaches at most 255 * 128 + 64 = 32704 and never
    // carries into the other. The 0x40 in each half rounds: from 0 to 255 at w = 64 gives 16384 >>
    // 7 = 128. The shift moves low bits of the upper half into the lower one, which the final
    // masks remove.
    const uint32_t keep = 128 - w;
    const uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * w + 0x00400040u) >> 7;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * w + 0x00400040u) >> 7;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// floor(v) as an int, saturated at +-2^30.
int FloorInt(double v)
{
    // Saturating first matters because converting a double outside int's range is undefined.
    const double limit = double(1 << 30);
    return int(std::max(-limit, std::min(limit, std::floor(v))));
}

// The area's client pixels that also lie in the target: [begin, end) in both axes.
struct Span {
    // Empty when begin >= end; Overlap returns such a span when the two ranges do not meet.
    int begin, end;
};
Span Overlap(int areaStart, int areaLength, int targetStart, int targetLength)
{
    return Span{std::max(areaStart, targetStart), std::min(areaStart + areaLength, targetStart + targetLength)};
}

// Nearest-neighbour path. The spans must not be empty and must lie inside the target.
void RenderSharp(const SheetZoom& zoom, const PixelRows& sheet, const TargetRows& target, Span xs, Span ys)
{
    const bool grid = zoom.Scale() >= kGridFromScale;
    const int n = xs.end - xs.begin;
    std::vector<int> column(size_t(n) + 1);
    std::vector<char> gridColumn(size_t(n), 0);
    // The sheet column of each client column, and of the one before the first.
    int before = FloorInt(zoom.SheetU(xs.begin - 1));
    for (int i = 0; i < n; ++i) {
        const int sx = FloorInt(zoom.SheetU(xs.begin + i));
        column[size_t(i)] = sx;
        // A grid line falls where the sheet column changes. Comparing with the client column
        // before the span, even one outside the target, keeps a partial redraw from drawing a
        // false line at its left edge.
        gridColumn[size_t(i)] = grid && sx != before;
        before = sx;
    }
    int rowBefore = FloorInt(zoom.SheetV(ys.begin - 1));
    for (int cy = ys.begin; cy < ys.end; ++cy) {
        const int sy = FloorInt(zoom.SheetV(cy));
        const bool gridRow = grid && sy != rowBefore;
        // Updated before the row can be skipped, so the first row of the sheet still differs from
        // the one above it and gets its grid line.
        rowBefore = sy;
        if (sy < 0 || sy >= sheet.height) continue;
        const uint32_t* from = sheet.data + size_t(sy) * sheet.stride;
        // data[0] is client pixel (left, top), so client coordinates are shifted by these before
        // indexing.
        uint32_t* to = target.data + size_t(cy - target.top) * target.stride + size_t(xs.begin - target.left);
        for (int i = 0; i < n; ++i) {
            const int sx = column[size_t(i)];
            if (sx < 0 || sx >= sheet.width) continue;
            uint32_t pixel = BlendStraight(from[sx], to[i]);
            if (gridRow || gridColumn[size_t(i)]) pixel = GridOver(pixel);
            to[i] = pixel;
        }
    }
}

// One axis of a smooth draw: for each client pixel, the two level pixels it mixes
// and the weight of the second, or -1 when its centre lies off the sheet.
struct Taps {
    std::vector<int> first, second;
    std::vector<uint32_t> weight;
};

// Serves both axes: sheetAt is SheetU or SheetV, and factor turns sheet units into pixels of the
// chosen level.
Taps MakeTaps(int begin, int end, double (SheetZoom::*sheetAt)(int) const, const SheetZoom& zoom, double sheetSize,
              double factor, int levelSize)
{
    Taps taps;
    const size_t n = size_t(std::max(0, end - begin));
    taps.first.resize(n);
    taps.second.resize(n);
    taps.weight.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double u = (zoom.*sheetAt)(begin + int(i));
        // Written as a negated range test so that a NaN position also counts as off the sheet.
        if (!(u >= 0 && u < sheetSize)) {
            taps.first[i] = -1;
            continue;
        }
        // Pixel i of a level has its centre at i + 0.5. With factor 0.5, u = 6 gives 2.5, so
        // pixels 2 and 3 are mixed with weight 64.
        const double at = u * factor - 0.5;
        const double floor = std::floor(at);
        const int x0 = int(floor);
        // Rounding can give a full 128, which Lerp accepts and which selects the second pixel
        // alone.
        const uint32_t w = uint32_t(std::lround((at - floor) * 128));
        // At the borders a neighbour can fall outside the level: u = 0 gives x0 = -1, and both
        // taps become pixel 0, repeating the edge.
        taps.first[i] = std::max(0, std::min(levelSize - 1, x0));
        taps.second[i] = std::max(0, std::min(levelSize - 1, x0 + 1));
        taps.weight[i] = w;
    }
    return taps;
}

// Straight pixels (the sheet itself) are premultiplied as they are read. Each level
// row is mixed across once into a line of client columns, kept while the next
// client rows still need it; the client rows then mix two such lines.
template <bool kStraight>
void RenderSmoothFrom(const TargetRows& target, Span xs, Span ys, const Taps& across, const Taps& down,
                      const uint32_t* pixels, size_t stride)
{
    const int n = xs.end - xs.begin;
    // Premultiplying has to come before mixing, otherwise the colour stored in transparent pixels
    // would bleed into visible edges.
    const auto read = [](const uint32_t* row, int x) { return kStraight ? Premultiply(row[x]) : row[x]; };
    std::vector<uint32_t> lines[2] = {std::vector<uint32_t>(size_t(n)), std::vector<uint32_t>(size_t(n))};
    // -1 marks an empty slot; it matches no row, since rows off the sheet are skipped before a
    // line is asked for.
    int lineRow[2] = {-1, -1};
    // The line of level row y; the line of row `keep` stays.
    const auto line = [&](int y, int keep) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (lineRow[k] == y) return lines[k].data();
        // Overwrites the slot that does not hold `keep`. With rows 5 and 6 cached and 6 and 7
        // wanted, row 6 is found and row 7 replaces row 5.
        const int slot = lineRow[0] == keep ? 1 : 0;
        uint32_t* out = lines[slot].data();
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int i = 0; i < n; ++i) {
            const int x0 = across.first[size_t(i)];
            // The 0 is only a filler: the same column is skipped when the target is written.
            out[i] = x0 < 0 ? 0 : Lerp(read(row, x0), read(row, across.second[size_t(i)]), across.weight[size_t(i)]);
        }
        lineRow[slot] = y;
        return out;
    };
    for (int cy = ys.begin; cy < ys.end; ++cy) {
        const size_t j = size_t(cy - ys.begin);
        if (down.first[j] < 0) continue;
        const int y0 = down.first[j], y1 = down.second[j];
        const uint32_t* top = line(y0, y1);
        // Passing y0 as the row to keep protects the line `top` points to. At an edge y0 equals y1
        // and both pointers share one line.
        const uint32_t* bottom = line(y1, y0);
        const uint32_t wy = down.weight[j];
        uint32_t* to = target.data + size_t(cy - target.top) * target.stride + size_t(xs.begin - target.left);
        for (int i = 0; i < n; ++i) {
            if (across.first[size_t(i)] < 0) continue;
            to[i] = BlendPremultiplied(Lerp(top[i], bottom[i], wy), to[i]);
        }
    }
}

bool RenderSmooth(const SheetZoom& zoom, const PixelRows& sheet, ZoomPyramid& pyramid, const TargetRows& target,
                  Span xs, Span ys)
{
    // Comes before any drawing, so a failure leaves the target untouched.
    if (!pyramid.Ensure(sheet, PyramidLevelFor(zoom.Scale()))) return false;
    // A tiny sheet halves to one pixel before the level the scale asks for.
    const int level = std::min(PyramidLevelFor(zoom.Scale()), pyramid.Levels());
    const double factor = std::ldexp(1.0, -level);
    // Level 0 is the sheet itself and is not stored; At counts from 1 and must not be called with
    // 0.
    const int width = level == 0 ? sheet.width : pyramid.At(level).width;
    const int height = level == 0 ? sheet.height : pyramid.At(level).height;
    const Taps across = MakeTaps(xs.begin, xs.end, &SheetZoom::SheetU, zoom, sheet.width, factor, width);
    const Taps down = MakeTaps(ys.begin, ys.end, &SheetZoom::SheetV, zoom, sheet.height, factor, height);
    if (level == 0) {
        RenderSmoothFrom<true>(target, xs, ys, across, down, sheet.data, sheet.stride);
    } else {
        const ZoomPyramid::Level& from = pyramid.At(level);
        RenderSmoothFrom<false>(target, xs, ys, across, down, from.pixels.data(), size_t(from.width));
    }
    return true;
}

}  // namespace

int PyramidLevelFor(double scale)
{
    // A scale of 0.3 gives level 1 (0.5 >= 0.3, but 0.25 is not) and 0.25 gives level 2. The bound
    // of 30 ends the loop for a scale of zero or less.
    int level = 0;
    while (level < 30 && std::ldexp(1.0, -(level + 1)) >= scale) ++level;
    return level;
}

size_t ZoomPyramid::Bytes() const
{
    size_t bytes = 0;
    for (const Level& level : m_levels) bytes += level.pixels.size() * sizeof(uint32_t);
    return bytes;
}

// Existing levels are kept without comparing them to `sheet`, so Clear must be called before a
// different sheet is passed. True does not promise `level` levels: halving stops at one pixel, and
// the caller has to check Levels().
bool ZoomPyramid::Ensure(const PixelRows& sheet, int level)
{
    try {
        while (Levels() < level) {
            const bool fromSheet = m_levels.empty();
            const int w = fromSheet ? sheet.width : m_levels.back().width;
            const int h = fromSheet ? sheet.height : m_levels.back().height;
            if (w <= 1 && h <= 1) return true;  // nothing left to halve
            Level next;
            // Rounds up so that an odd last column keeps a pixel: a width of 5 goes to 3, 2, then
            // 1.
            next.width = (w + 1) / 2;
            next.height = (h + 1) / 2;
            next.pixels.resize(size_t(next.width) * size_t(next.height));
            const uint32_t* above = fromSheet ? sheet.data : m_levels.back().pixels.data();
            const size_t stride = fromSheet ? sheet.stride : size_t(w);
            for (int y = 0; y < next.height; ++y) {
                const uint32_t* row0 = above + size_t(2 * y) * stride;
                // With a height of 5, the last output row reads row 4 twice instead of the missing
                // row 5.
                const uint32_t* row1 = above + size_t(std::min(2 * y + 1, h - 1)) * stride;
                uint32_t* out = next.pixels.data() + size_t(y) * size_t(next.width);
                for (int x = 0; x < next.width; ++x) {
                    const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
                    // Only the first level reads straight pixels; premultiplying again further
                    // down would darken them.
                    if (fromSheet)
                        out[x] = Mean4(Premultiply(row0[x0]), Premultiply(row0[x1]), Premultiply(row1[x0]),
                                       Premultiply(row1[x1]));
                    else
                        out[x] = Mean4(row0[x0], row0[x1], row1[x0], row1[x1]);
                }
            }
            // Added only once complete, so running out of memory cannot leave a half-filled level
            // behind.
            m_levels.push_back(std::move(next));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool RenderZoomed(const SheetZoom& zoom, const PixelRows& sheet, ZoomPyramid& pyramid, const TargetRows& target)
{
    // True here means that nothing had to be drawn, not that pixels were written.
    if (zoom.IsFit() || !sheet.data || sheet.width <= 0 || sheet.height <= 0) return true;
    const Span xs = Overlap(kAreaLeft, kAreaWidth, target.left, target.width);
    const Span ys = Overlap(kAreaTop, kAreaHeight, target.top, target.height);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return true;
    if (zoom.Scale() >= 1.0) {
        RenderSharp(zoom, sheet, target, xs, ys);
        return true;
    }
    return RenderSmooth(zoom, sheet, pyramid, target, xs, ys);
}
