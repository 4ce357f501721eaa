#pragma once
// Exports that a window starts: what lies around unpacking when a person, not a
// command line, asks for the files. Portable.
//  - one sprite written to a file the person named (a save dialog), cut and
//    encoded exactly as unpacking does;
//  - the files of a planned unpacking that exist already, counted before any is
//    written, so that one question can cover the whole export;
//  - an unpacking run on a thread of its own, so that the window goes on drawing
//    while the sheet is decoded and its sprites written.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "export/unpack.h"
#include "framework/core/cstring.h"

// A plan that writes sprite `sprite` of descriptor (upright, untrimmed as options
// say) to the file fileName (UTF-8, one path part, no folder) in the output folder,
// whatever the sprite's name: the person chose the file. A frame whose image
// cannot be made is refused, as PlanUnpack refuses it.
UnpackPlan PlanOneFile(const Descriptor& descriptor, size_t sprite, const std::string& fileName,
                       const UnpackOptions& options);

// How many of plan's outputs exist in outDir already (as a file, a folder or a link).
size_t CountExisting(const UnpackPlan& plan, const std::filesystem::path& outDir);

// An unpacking on a thread of its own: the sheet's PNG is decoded there, then the
// plan is written as WriteUnpack writes it. The run owns copies of the records and
// (once decoded) of the pixels, so the window may change what it shows meanwhile.
class BackgroundUnpack {
public:
    struct Outcome {
        bool started = false;    // false: no thread could be started; nothing was done
        bool sheetRead = false;  // false: the sheet could not be decoded; nothing was written
        std::string sheetError;  // why not (one English sentence)
        std::vector<UnpackResult> results;
    };
    // Called on the writing threads (one call at a time) after each file.
    using Progress = std::function<void(size_t done, size_t total)>;
    // Called on the run's thread once, as the last thing it does.
    using Finished = std::function<void()>;

    BackgroundUnpack() = default;
    ~BackgroundUnpack();  // cancels a run that is still going and waits for it
    BackgroundUnpack(const BackgroundUnpack&) = delete;
    BackgroundUnpack& operator=(const BackgroundUnpack&) = delete;

    // Starts the run; false when it cannot start (finished is not called then) or a
    // run was started already.
    bool Start(const CString& sheetPath, Descriptor descriptor, UnpackPlan plan, std::filesystem::path outDir,
               UnpackOptions options, Progress progress, Finished finished);
    // Asks the run to stop after the sprites in hand; what is not written then ends
    // Cancelled. May be called from any thread.
    void Cancel() { m_cancel.store(true); }
    bool CancelAsked() const { return m_cancel.load(); }
    // Waits for the run's end and hands out what it did (once).
    Outcome Wait();

private:
    void Run(const CString& sheetPath, const Descriptor& descriptor, UnpackPlan plan,
             const std::filesystem::path& outDir, const UnpackOptions& options, const Progress& progress);

    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
    Outcome m_outcome;
};
