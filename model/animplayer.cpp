/*
 * Keeps the playback state of an animation and draws a step as a picture, with the clock passed in
 * by the caller. SetSteps supplies the durations; Advance then moves the shown step by comparing
 * the time given with the time the step began, and UntilNext tells how long to wait before the
 * next call. Speed and zoom are indexes into two fixed tables. Drawing is separate from the
 * player: PlacePreview centres the frame, RenderFrameArea draws its visible part and RenderPreview
 * sets that into the background.
 */
#include "model/animplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "framework/core/utf8.h"

namespace {

// Both tables must stay in ascending order, since the next index is taken as the next larger
// level. The header's starting indexes 3 and 4 point at the value 1 in each, so an entry added
// before it moves the defaults.
const double kSpeeds[] = {0.1, 0.25, 0.5, 1, 1.5, 2, 3, 4};
const double kZooms[] = {0.125, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16};
constexpr int kSpeedCount = int(std::size(kSpeeds));
constexpr int kZoomCount = int(std::size(kZooms));

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

}  // namespace

void AnimPlayer::SetSteps(std::vector<double> stepMs, double nowMs)
{
    const bool first = m_stepMs.empty();
    m_stepMs = std::move(stepMs);
    // When the step is kept, its start time is kept too, so new durations do not restart it.
    if (first || m_step >= m_stepMs.size()) {
        m_step = 0;
        m_stepStart = nowMs;
    }
}

double AnimPlayer::Speed() const
{
    return kSpeeds[m_speed];
}

double AnimPlayer::Zoom() const
{
    return kZooms[m_zoom];
}

double AnimPlayer::StepLength(size_t step) const
{
    // The lower bound applies after the speed: 2 ms at speed 4 would be 0.5 ms and becomes 1 ms.
    // Advance relies on it for a loop length above zero.
    return std::max(kMinStepMs, m_stepMs[step] / Speed());
}

void AnimPlayer::TogglePlay(double nowMs)
{
    m_playing = !m_playing;
    // Playing again shows the paused step for its whole length.
    if (m_playing) m_stepStart = nowMs;
}

void AnimPlayer::StepBy(int delta)
{
    m_playing = false;
    const size_t n = m_stepMs.size();
    if (n == 0) return;
    // The remainder of a negative delta is negative, so n is added before the last modulo. With 5
    // steps, step 0 and delta -7: 0 - 2 + 5 = 3. The casts keep the sum signed.
    const long long moved = (long long)(m_step) + delta % (long long)n + (long long)n;
    m_step = size_t(moved % (long long)n);
}

void AnimPlayer::SetSpeed(int level, double nowMs)
{
    // The part of the shown step already seen stays seen.
    const double before = Speed();
    m_speed = level;
    // Scales the time already seen so that the same share of the step is left. For a 90 ms step
    // seen for 60 ms, going from speed 1 to 1.5 gives 40 ms seen of 60 ms. Paused, no shift is
    // needed, because TogglePlay restarts the step.
    if (m_playing) m_stepStart = nowMs - (nowMs - m_stepStart) * before / Speed();
}

bool AnimPlayer::Faster(double nowMs)
{
    if (m_speed + 1 >= kSpeedCount) return false;
    SetSpeed(m_speed + 1, nowMs);
    return true;
}

bool AnimPlayer::Slower(double nowMs)
{
    if (m_speed == 0) return false;
    SetSpeed(m_speed - 1, nowMs);
    return true;
}

bool AnimPlayer::ZoomIn()
{
    if (m_zoom + 1 >= kZoomCount) return false;
    ++m_zoom;
    return true;
}

bool AnimPlayer::ZoomOut()
{
    if (m_zoom == 0) return false;
    --m_zoom;
    return true;
}

void AnimPlayer::ZoomToFit(int width, int height, int maxW, int maxH, double upTo)
{
    // Level 0 remains when no level fits. A 100 x 50 canvas in 350 x 300 with upTo 4 gets zoom 3,
    // as zoom 4 would be 400 wide.
    m_zoom = 0;
    for (int i = 0; i < kZoomCount; ++i)
        if (kZooms[i] <= upTo && width * kZooms[i] <= maxW && height * kZooms[i] <= maxH) m_zoom = i;
}

bool AnimPlayer::Advance(double nowMs)
{
    const size_t n = m_stepMs.size();
    if (!m_playing || n == 0) return false;
    const size_t before = m_step;
    double elapsed = nowMs - m_stepStart;
    if (elapsed < StepLength(m_step)) return false;
    // Whole loops missed (the window was busy) are skipped at once.
    double loop = 0;
    for (size_t i = 0; i < n; ++i) loop += StepLength(i);
    if (elapsed >= StepLength(m_step) + loop) {
        // Two steps of 100 ms, 750 ms after step 0 began: floor((750 - 100) / 200) = 3 loops are
        // dropped and 150 ms remain. The loop below then moves once, to 50 ms into step 1. It has
        // less than one loop to walk beyond the shown step, however long the pause was.
        const double loops = std::floor((elapsed - StepLength(m_step)) / loop);
        m_stepStart += loops * loop;
        elapsed -= loops * loop;
    }
    while (elapsed >= StepLength(m_step)) {
        // The start time and the elapsed time must be adjusted before m_step changes, as both use
        // the length of the step being left.
        m_stepStart += StepLength(m_step);
        elapsed -= StepLength(m_step);
        m_step = (m_step + 1) % n;
    }
    // An animation of one step reports true each time its step ends, though the index stays 0.
    return m_step != before || n == 1;
}

double AnimPlayer::UntilNext(double nowMs) const
{
    if (!m_playing || m_stepMs.empty()) return -1;
    // An overdue step gives 0, since a negative result means that nothing is due.
    return std::max(0.0, m_stepStart + StepLength(m_step) - nowMs);
}

CString AnimTitle(const std::string& name, size_t step, size_t steps, double speed)
{
    char text[64];
    // The escapes are the UTF-8 bytes of the dash and the multiplication sign, so the text must
    // pass through FromUtf8. Step 2 of 8 at half speed reads "3 / 8" and "0.5"; without steps it
    // reads "0 / 0".
    std::snprintf(text, sizeof text, " \xE2\x80\x94 %zu / %zu \xE2\x80\x94 %g\xC3\x97", steps ? step + 1 : 0,
                  steps, speed);
    return FromUtf8(name + text);
}

PreviewPlace PlacePreview(int frameW, int frameH, double zoom, int clientW, int clientH)
{
    PreviewPlace place;
    // At least one pixel, so a thin frame stays visible when reduced and RenderFrameArea can
    // divide by the drawn size.
    place.width = std::max(1, int(std::lround(frameW * zoom)));
    place.height = std::max(1, int(std::lround(frameH * zoom)));
    // Negative when the drawn frame is larger than the client area: 300 in 100 gives -100, which
    // cuts both sides equally.
    place.left = (clientW - place.width) / 2;
    place.top = (clientH - place.height) / 2;
    return place;
}

void RenderFrameArea(const Image& frame, double zoom, int clientW, int clientH, PreviewPlace& visible,
                     std::vector<uint32_t>& picture)
{
    visible = PreviewPlace();
    picture.clear();
    clientW = std::max(clientW, 0);
    clientH = std::max(clientH, 0);
    if (frame.width <= 0 || frame.height <= 0 || !frame.IsConsistent() || clientW == 0 || clientH == 0) return;
    const PreviewPlace place = PlacePreview(frame.width, frame.height, zoom, clientW, clientH);

    // The visible part of the drawn frame, in drawn coordinates.
    const int x0 = std::max(0, -place.left), x1 = std::min(place.width, clientW - place.left);
    const int y0 = std::max(0, -place.top), y1 = std::min(place.height, clientH - place.top);
    if (x0 >= x1 || y0 >= y1) return;
    // Back to client coordinates. With left -100, a drawn width of 300 and a client width of 100,
    // columns 100 to 199 are drawn and visible.left is 0.
    visible = PreviewPlace{place.left + x0, place.top + y0, x1 - x0, y1 - y0};
    picture.resize(size_t(visible.width) * size_t(visible.height));

    // For each drawn column and row, the frame's columns and rows it shows: one
    // when enlarged, the span it covers when reduced.
    const bool reduce = place.width < frame.width || place.height < frame.height;
    std::vector<int> colFrom(size_t(x1 - x0)), colTo(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // The product is taken in 64 bits, as a large enlarged frame could overflow int.
        const int from = int(int64_t(x) * frame.width / place.width);
        const int to = reduce ? int(int64_t(x + 1) * frame.width / place.width) : from + 1;
        colFrom[size_t(x - x0)] = std::min(from, frame.width - 1);
        // Each column covers at least one frame pixel, so the pixel count below is never 0. A
        // frame 10 wide drawn 8 wide shows its columns 3 and 4 in drawn column 3.
        colTo[size_t(x - x0)] = std::min(std::max(to, from + 1), frame.width);
    }
    const uint32_t light[3] = {Channel(kCheckerLight, 16), Channel(kCheckerLight, 8), Channel(kCheckerLight, 0)};
    const uint32_t dark[3] = {Channel(kCheckerDark, 16), Channel(kCheckerDark, 8), Channel(kCheckerDark, 0)};

    int lastRow = -1;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = picture.data() + size_t(y - y0) * size_t(visible.width);
        const int rowFrom = std::min(int(int64_t(y) * frame.height / place.height), frame.height - 1);
        const bool darkRow = (y / kCheckerCell) & 1;
        // Enlarged, a drawn row repeats the one above it when it shows the same
        // frame row over the same squares of the checkerboard.
        if (!reduce && rowFrom == lastRow && y > y0 && (y % kCheckerCell) != 0) {
            // The row above is in the picture because y > y0. At a multiple of kCheckerCell the
            // squares change colour, so that row is drawn afresh.
            std::copy(row - visible.width, row, row);
            continue;
        }
        lastRow = rowFrom;
        const int rowTo = reduce ? std::min(std::max(int(int64_t(y + 1) * frame.height / place.height), rowFrom + 1),
                                            frame.height)
                                 : rowFrom + 1;
        const uint8_t* source = frame.Row(rowFrom);
        for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(x - x0);
            // Dark where column and row parity differ: (8, 0) is dark, (8, 8) is light. x and y
            // count from the frame's corner, so the pattern moves with the frame.
            const uint32_t* c = (((x / kCheckerCell) & 1) != darkRow) ? dark : light;
            uint32_t r, g, b;
            if (!reduce) {
                const uint8_t* p = source + size_t(colFrom[i]) * 4;
                const uint32_t a = p[3], rest = 255 - a;
                // Adding 127 rounds to the nearest value. Alpha 255 gives the pixel exactly, alpha
                // 0 the checkerboard.
                r = (p[0] * a + c[0] * rest + 127) / 255;
                g = (p[1] * a + c[1] * rest + 127) / 255;
                b = (p[2] * a + c[2] * rest + 127) / 255;
            } else {
                // The mean of the covered pixels, weighted by their alpha, over the
                // checkerboard by the mean alpha.
                uint64_t sa = 0, sr = 0, sg = 0, sb = 0, count = 0;
                for (int fy = rowFrom; fy < rowTo; ++fy) {
                    const uint8_t* p = frame.Row(fy) + size_t(colFrom[i]) * 4;
                    for (int fx = colFrom[i]; fx < colTo[i]; ++fx, p += 4) {
                        sa += p[3];
                        // Weighting by alpha keeps the hidden colour of transparent pixels out of
                        // the mean.
                        sr += uint64_t(p[0]) * p[3];
                        sg += uint64_t(p[1]) * p[3];
                        sb += uint64_t(p[2]) * p[3];
                        ++count;
                    }
                }
                // The total weight if all covered pixels were opaque; the checkerboard gets what
                // their alpha leaves. An opaque 200 and a transparent pixel over 204 give (51000 +
                // 204 * 255 + 255) / 510 = 202.
                const uint64_t whole = 255 * count, rest = whole - sa;
                r = uint32_t((sr + c[0] * rest + whole / 2) / whole);
                g = uint32_t((sg + c[1] * rest + whole / 2) / whole);
                b = uint32_t((sb + c[2] * rest + whole / 2) / whole);
            }
            row[i] = r << 16 | g << 8 | b;
        }
    }
}

void RenderPreview(const Image& frame, double zoom, int clientW, int clientH, uint32_t background,
                   std::vector<uint32_t>& picture)
{
    clientW = std::max(clientW, 0);
    clientH = std::max(clientH, 0);
    picture.assign(size_t(clientW) * size_t(clientH), background & 0xFFFFFF);
    PreviewPlace visible;
    std::vector<uint32_t> area;
    RenderFrameArea(frame, zoom, clientW, clientH, visible, area);
    // The area is already clipped to the client size, so each row fits in the picture; with
    // nothing visible the height is 0 and only background remains.
    for (int y = 0; y < visible.height; ++y)
        std::copy(area.begin() + long(size_t(y) * size_t(visible.width)),
                  area.begin() + long(size_t(y + 1) * size_t(visible.width)),
                  picture.begin() + long(size_t(visible.top + y) * size_t(clientW) + size_t(visible.left)));
}
