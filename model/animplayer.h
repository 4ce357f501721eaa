#pragma once
// AnimPlayer: the animation preview without its window. Portable.
//
// It holds which step of the play order is shown, whether it plays, the speed and
// the zoom, and answers the window's questions: the step to show at a time, how
// long until the next one (the window's timer waits that long), the title, and the
// picture of a step as the window draws it.
//
// Times are milliseconds on any steady clock the caller reads. A step lasts its
// duration divided by the speed (at least kMinStepMs, so that an animation of
// zero durations still moves forward at a bounded rate); playing loops.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"
#include "framework/core/cstring.h"

// The shortest time a step is shown.
constexpr double kMinStepMs = 1.0;

class AnimPlayer {
public:
    // The steps' durations at normal speed. The shown step stays when it is still
    // in range, else the first is shown. Starts playing when it was not told
    // otherwise.
    void SetSteps(std::vector<double> stepMs, double nowMs);

    size_t Step() const { return m_step; }
    size_t Steps() const { return m_stepMs.size(); }
    bool Playing() const { return m_playing; }
    double Speed() const;
    double Zoom() const;

    // Space: plays from the shown step, or pauses on it.
    void TogglePlay(double nowMs);
    // Left / right: one step back or forward (round the loop), pausing.
    void StepBy(int delta);
    // + / -: the next speed up or down; the shown step keeps its place.
    bool Faster(double nowMs);
    bool Slower(double nowMs);
    // Zoom in or out by one level; false at the end of the levels.
    bool ZoomIn();
    bool ZoomOut();
    // The largest level that shows a width x height canvas within maxW x maxH, at
    // most `upTo` (zoom levels are those listed in animplayer.cpp).
    void ZoomToFit(int width, int height, int maxW, int maxH, double upTo);

    // Moves to the step shown at nowMs; true when it changed.
    bool Advance(double nowMs);
    // Milliseconds from nowMs until the shown step ends; negative when paused.
    double UntilNext(double nowMs) const;

private:
    double StepLength(size_t step) const;
    void SetSpeed(int level, double nowMs);

    std::vector<double> m_stepMs;
    size_t m_step = 0;
    bool m_playing = true;
    double m_stepStart = 0;  // when the shown step began
    int m_speed = 3;         // index into the speed levels: 1x
    int m_zoom = 4;          // index into the zoom levels: 100 %
};

// The preview's title: the sequence's name, "k / n" (k counted from 1) and the speed.
CString AnimTitle(const std::string& name, size_t step, size_t steps, double speed);

// Where the frame lies in a window's client area: centred, `zoom` times its size.
struct PreviewPlace {
    int left = 0, top = 0;
    int width = 0, height = 0;  // the drawn size
};
PreviewPlace PlacePreview(int frameW, int frameH, double zoom, int clientW, int clientH);

// The side of the checkerboard's squares, in client pixels.
constexpr int kCheckerCell = 8;
// The checkerboard's two colours and the colour around the frame, as 0x00RRGGBB.
constexpr uint32_t kCheckerLight = 0xFFFFFF;
constexpr uint32_t kCheckerDark = 0xCCCCCC;

// Draws frame into a clientW x clientH picture of 32-bit pixels 0x00RRGGBB, rows
// top first (the layout of a top-down 32-bit device-independent bitmap): the frame
// at PlacePreview's place over a checkerboard anchored at its top-left corner,
// blended by its alpha; `background` around it. Above 100 % each frame pixel is a
// block of screen pixels (nearest neighbour); below, each screen pixel is the mean
// of the frame pixels it covers.
void RenderPreview(const Image& frame, double zoom, int clientW, int clientH, uint32_t background,
                   std::vector<uint32_t>& picture);

// The part of that picture the frame covers, alone: `visible` is where it lies in
// the client area (clipped to it; width or height 0 when none of it shows) and
// picture holds its visible.width x visible.height pixels, rows top first. A new
// frame of the same place changes only these pixels.
void RenderFrameArea(const Image& frame, double zoom, int clientW, int clientH, PreviewPlace& visible,
                     std::vector<uint32_t>& picture);
