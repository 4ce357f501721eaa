#pragma once
// Animated PNG (APNG) writing. Portable.
//
// Each distinct image is encoded once by the project's PNG codec (codec/png.h); its
// image data (the IDAT chunks' bytes) is moved unchanged into the animation: into
// IDAT chunks for the first frame shown, into fdAT chunks for the others. So the
// animation is lossless and decodes, frame by frame, to exactly the images given.
//
// Every frame covers the whole canvas: its fcTL says offset 0, 0, the canvas's
// size, blend_op SOURCE (the frame replaces what was there) and dispose_op NONE.
// The animation loops for ever (acTL's num_plays 0). A reader that knows no APNG
// shows the first frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/image.h"

// How long a frame is shown: num / den seconds (den 0 counts as 100, as APNG says).
struct ApngDelay {
    uint16_t num = 0;
    uint16_t den = 1000;

    bool operator==(const ApngDelay& o) const { return num == o.num && den == o.den; }
};

// A delay of ms milliseconds (ms / 1000 s; beyond 65.535 s in whole seconds, at
// most 65535 s; below 0 as 0).
ApngDelay DelayOfMs(long long ms);
// One frame of fps frames a second (1 / fps s); fps is kept within 1 ... 65535.
ApngDelay DelayOfFps(int fps);

// One frame of the animation: which image it shows, for how long.
struct ApngFrame {
    size_t image = 0;
    ApngDelay delay;
};

// Encodes an animation of frames (at least one) over images (all of one size, at
// least 1 x 1) into apng. Returns false with one English sentence in error when the
// input is not such, or the codec fails.
bool EncodeApng(const std::vector<Image>& images, const std::vector<ApngFrame>& frames,
                std::vector<uint8_t>& apng, std::string& error);
