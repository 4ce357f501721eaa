/*
 * Turns a sequence of sprites into full-canvas images with their timing, and then into the frame
 * list of an APNG. AnimationCanvas measures the frames and takes the largest width and height;
 * MakeAnimation calls it first, then cuts each frame from its page and centres it on that canvas.
 * The play order holds positions in the frame list, so a position played twice shares one stored
 * image. StepMs and ApngFramesOf both go through that order to find a step's duration.
 */
#include "model/animation.h"

#include <algorithm>
#include <cstring>

#include "export/cutframe.h"

double Animation::StepMs(size_t k, int fps) const
{
    const int stated = durationsMs[play[k]];
    // A stated 0 stays 0 ms; only a negative value falls back to the frame rate, about 83.3 ms at
    // 12 fps. An fps below 1 counts as 1, which keeps the divisor above zero.
    return stated >= 0 ? double(stated) : 1000.0 / std::max(1, fps);
}

namespace {

std::string Quote(const std::string& text)
{
    return "\"" + text + "\"";
}

}  // namespace

bool AnimationCanvas(const std::vector<Sprite>& sprites, const Sequence& sequence, int& width, int& height,
                     std::string& error)
{
    width = height = 0;
    const CutOptions untrim{true};
    for (size_t frame : sequence.frames) {
        if (frame >= sprites.size()) {
            error = "A frame of the sequence is missing.";
            return false;
        }
        int w = 0, h = 0;
        if (!FrameImageSize(sprites[frame], untrim, w, h, error)) {
            // The callee's reason is read from error before the longer text replaces it.
            error = "The frame " + Quote(sprites[frame].name) + " cannot be made: " + error;
            return false;
        }
        width = std::max(width, w);
        height = std::max(height, h);
    }
    if (width == 0 || height == 0) {
        error = "The sequence has no frames.";
        return false;
    }
    return true;
}

bool MakeAnimation(const std::vector<const Image*>& pages, const std::vector<Sprite>& sprites,
                   const Sequence& sequence, Animation& out, std::string& error)
{
    int width = 0, height = 0;
    // This also checks that each index in sequence.frames is within sprites, so the loop below can
    // index without a test.
    if (!AnimationCanvas(sprites, sequence, width, height, error)) return false;
    out.name = sequence.name;
    out.width = width;
    out.height = height;
    out.frames.assign(sequence.frames.size(), Image());
    out.names.clear();
    out.durationsMs.clear();
    out.play = sequence.play;
    Image cut;
    for (size_t i = 0; i < sequence.frames.size(); ++i) {
        const Sprite& sprite = sprites[sequence.frames[i]];
        out.names.push_back(sprite.name);
        out.durationsMs.push_back(sprite.durationMs >= 0 ? sprite.durationMs : -1);
        const Image* page =
            sprite.page >= 0 && size_t(sprite.page) < pages.size() ? pages[size_t(sprite.page)] : nullptr;
        if (!page) {
            error = "The frame " + Quote(sprite.name) + " lies on a sheet that is not loaded.";
            return false;
        }
        Image& canvas = out.frames[i];
        if (!CutFrame(*page, sprite, CutOptions{true}, cut, error)) {
            error = "The frame " + Quote(sprite.name) + " cannot be made: " + error;
            return false;
        }
        if (cut.width == width && cut.height == height) {
            canvas.width = width;
            canvas.height = height;
            // The swap hands the pixels over without a copy; cut is left with the canvas's empty
            // buffer and is filled again for the next frame.
            canvas.rgba.swap(cut.rgba);
            continue;
        }
        // Centred, offsets rounded down.
        const int left = (width - cut.width) / 2, top = (height - cut.height) / 2;
        canvas.width = width;
        canvas.height = height;
        // Zero bytes make the border transparent. A cut 4 wide on a canvas 7 wide starts at column
        // 1 and leaves two columns on its right.
        canvas.rgba.assign(size_t(width) * size_t(height) * 4, 0);
        for (int y = 0; y < cut.height; ++y)
            std::memcpy(canvas.Row(top + y) + size_t(left) * 4, cut.Row(y), cut.Stride());
    }
    return true;
}

std::vector<ApngFrame> ApngFramesOf(const Animation& animation, int fps)
{
    std::vector<ApngFrame> frames;
    frames.reserve(animation.play.size());
    for (size_t position : animation.play) {
        ApngFrame frame;
        frame.image = position;
        const int stated = animation.durationsMs[position];
        frame.delay = stated >= 0 ? DelayOfMs(stated) : DelayOfFps(fps);
        frames.push_back(frame);
    }
    return frames;
}
