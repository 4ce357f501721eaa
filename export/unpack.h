#pragma once
// Unpacking: writing a sheet's sprites into an output folder as the PNG images
// they were before packing. Portable.
//
// First the outputs are planned from the descriptor alone (PlanUnpack): which
// names are written, to which path inside the folder (OutputPathSet's rules), and
// which are refused and why. Then WriteUnpack cuts each planned sprite from the
// decoded sheet (CutFrame), encodes it once and writes it to each of its paths:
//  - folders are made as needed, inside the output folder only, and never through
//    a symbolic link or over a file;
//  - each file is written under a temporary name in its own folder and then
//    renamed, so no half-written file is ever left under a sprite's name;
//  - a path that exists already is skipped, unless overwriting was asked for.
// With many sprites the work is shared among threads (the calling thread being
// one of them); each has its own PngSession. Every output ends with one result,
// in plan order, whatever order the threads finished in.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codec/image.h"
#include "record/sprite.h"

struct UnpackOptions {
    bool untrim = true;             // place trimmed sprites back in their source size
    bool aliases = false;           // also write each alias of a sprite, as a copy
    bool overwrite = false;         // replace files that exist (else skip them)
    std::vector<std::string> only;  // write only these names (sprite or, with aliases, alias names)
    unsigned threads = 0;           // at most this many writing threads; 0: one per core
};

struct UnpackResult {
    enum Kind {
        Written,    // the file was written (reason may hold a note)
        Skipped,    // the file exists and overwriting was not asked for
        Refused,    // the name or the frame is refused (reason says why); nothing written
        Failed,     // writing failed (reason says why); nothing left under the path
        Cancelled,  // not written: the run was cancelled first
    };
    Kind kind = Cancelled;
    std::string name;    // the frame name or alias, or the --only name that matched none (UTF-8)
    std::string path;    // the output path inside the folder, "/" between parts; empty when refused
    std::string reason;  // one English sentence, or empty
};

// One sprite to cut and the outputs it goes to (indices into UnpackPlan::results).
struct UnpackJob {
    size_t sprite = 0;  // index into Descriptor::sprites
    std::vector<size_t> outputs;
};

struct UnpackPlan {
    // Every output name in order: the sprites' names in frame order, then (with
    // aliases) their aliases in frame order, then --only names that matched none.
    // Refused ones are final; the others are Cancelled until written.
    std::vector<UnpackResult> results;
    std::vector<UnpackJob> jobs;  // in frame order
    size_t outputs = 0;           // the outputs the jobs hold: the files to write
};

// Plans the outputs of the descriptor's sprites (its SpriteCount(), so never the
// positional reader's pseudo-record). A frame whose image cannot be made (see
// FrameImageSize) is refused under each of its names.
UnpackPlan PlanUnpack(const Descriptor& descriptor, const UnpackOptions& options);

// Called after each output is done (written, skipped or failed): done counts up to
// total, the plan's outputs. Calls come from the writing threads, one at a time.
using UnpackProgress = std::function<void(size_t done, size_t total)>;

// Writes plan's jobs from sheet (decoded straight RGBA) into folder outDir (made
// when missing) and fills in their results. cancel, when given and set, stops the
// run before the next sprite: what is not written is Cancelled. Returns the
// results (plan.results filled in).
std::vector<UnpackResult> WriteUnpack(const Image& sheet, const Descriptor& descriptor, UnpackPlan plan,
                                      const std::filesystem::path& outDir, const UnpackOptions& options,
                                      const UnpackProgress& progress = nullptr,
                                      const std::atomic<bool>* cancel = nullptr);

// The number of writing threads for `jobs` sprites: one while there are few, else
// up to one per core (or options.threads), each with a good share of the sprites.
unsigned UnpackThreads(size_t jobs, unsigned limit);
