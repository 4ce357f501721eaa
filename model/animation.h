#pragma once
// Animation: a sequence's frames as the images it plays, on one canvas. Portable.
//
// Each frame is cut as lumbrack-unpack writes it (turned upright, untrimmed into
// its source size: export/cutframe.h). The canvas is the sequence's largest source
// width by its largest source height; a frame of a smaller source size is centred
// on it, its offsets rounded down. Where all frames have one source size (the usual
// case) a frame on the canvas is exactly the image lumbrack-unpack writes for it.
//
// A frame is shown for its stated duration, or 1 / fps seconds where the
// descriptor states none.

#include <cstddef>
#include <string>
#include <vector>

#include "codec/image.h"
#include "export/apng.h"
#include "model/sequences.h"
#include "record/sprite.h"

// The frames per second of a sequence without stated durations, unless asked otherwise.
constexpr int kDefaultFps = 12;

struct Animation {
    std::string name;
    int width = 0;  // the canvas
    int height = 0;
    std::vector<Image> frames;       // on the canvas, in the sequence's frame order
    std::vector<std::string> names;  // the frames' sprite names, in the same order
    std::vector<int> durationsMs;    // each frame's stated duration; -1: none stated
    std::vector<size_t> play;        // one loop: positions in frames

    size_t Steps() const { return play.size(); }
    const Image& Step(size_t k) const { return frames[play[k]]; }
    // How long step k is shown at normal speed, in milliseconds.
    double StepMs(size_t k, int fps = kDefaultFps) const;
};

// The canvas of a sequence of sprites: false with the reason in error (naming
// the frame) when a frame's image cannot be made.
bool AnimationCanvas(const std::vector<Sprite>& sprites, const Sequence& sequence, int& width, int& height,
                     std::string& error);

// Makes the animation of sequence: each frame cut from the image of the page it
// lies on (pages[sprite.page]). False with the reason in error (naming the frame)
// when a frame cannot be made or its page is not given; out is then unspecified.
bool MakeAnimation(const std::vector<const Image*>& pages, const std::vector<Sprite>& sprites,
                   const Sequence& sequence, Animation& out, std::string& error);

// The animation's frames as an APNG's frames: each step's image and delay (the
// stated duration, else one frame of fps frames a second).
std::vector<ApngFrame> ApngFramesOf(const Animation& animation, int fps = kDefaultFps);
