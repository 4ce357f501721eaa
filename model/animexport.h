#pragma once
// Writing a sheet's sequences as animated PNGs (lumbrack-unpack --anim, and the
// preview's export). Portable.
//
// One file per sequence, named after it with ".png" ("hero/run.png"), under the
// same rules as frames (export/outnames.h): a name refused, or clashing with an
// earlier sequence's, is refused and named. Frames in play order, each for its
// stated duration or one frame of `fps` frames a second. A file that exists is
// skipped unless overwriting was asked for.

#include <filesystem>
#include <string>
#include <vector>

#include "codec/image.h"
#include "export/unpack.h"
#include "model/animation.h"
#include "model/sequences.h"
#include "record/sprite.h"

struct AnimOptions {
    int fps = kDefaultFps;          // for frames without a stated duration
    bool overwrite = false;         // replace files that exist (else skip them)
    std::vector<std::string> only;  // write only these sequences (by name)
};

struct AnimPlan {
    std::vector<Sequence> sequences;  // those to write, each with its result below
    // One result per sequence to write (Cancelled until written), then the refused
    // ones, then --only names that matched none.
    std::vector<UnpackResult> results;
};

// The sequences of descriptor and where each goes.
AnimPlan PlanAnimations(const Descriptor& descriptor, const AnimOptions& options);

// Writes the plan's sequences into folder outDir (made when missing), their frames
// cut from pages (indexed by each sprite's page). Returns the results.
std::vector<UnpackResult> WriteAnimations(const std::vector<const Image*>& pages,
                                          const Descriptor& descriptor, AnimPlan plan,
                                          const std::filesystem::path& outDir, const AnimOptions& options);

// Encodes animation as an APNG (see export/apng.h).
bool EncodeAnimation(const Animation& animation, int fps, std::vector<uint8_t>& apng, std::string& error);

// The file name a save dialog proposes for a sequence's animation: the last part of
// its output path ("run.png" for "hero/run"); empty when the name is refused.
std::string AnimationFileName(const std::string& sequenceName);
