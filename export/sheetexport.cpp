/*
 * Builds a plan for a single sprite, counts the files a plan would meet on disk, and runs a plan
 * on a worker thread. Start moves the records and the plan into the thread's lambda, where Run
 * decodes the sheet and passes it to WriteUnpack. The results travel back through m_outcome
 * without a lock, because Wait joins the thread before it reads them. An object that has started a
 * run cannot start another.
 */
#include "export/sheetexport.h"

#include <system_error>
#include <utility>

#include "codec/png.h"
#include "export/cutframe.h"

namespace fs = std::filesystem;

UnpackPlan PlanOneFile(const Descriptor& descriptor, size_t sprite, const std::string& fileName,
                       const UnpackOptions& options)
{
    UnpackPlan plan;
    UnpackResult r;
    r.name = descriptor.sprites[sprite].name;
    int width = 0, height = 0;
    if (!FrameImageSize(descriptor.sprites[sprite], CutOptions{options.untrim}, width, height, r.reason)) {
        r.kind = UnpackResult::Refused;
    } else {
        r.path = fileName;
        // Output 0 is the result pushed below. A refused frame gets no job, so WriteUnpack only
        // hands its refusal back.
        plan.jobs.push_back(UnpackJob{sprite, {0}});
        plan.outputs = 1;
    }
    plan.results.push_back(std::move(r));
    return plan;
}

size_t CountExisting(const UnpackPlan& plan, const fs::path& outDir)
{
    size_t existing = 0;
    for (const UnpackJob& job : plan.jobs) {
        for (size_t output : job.outputs) {
            std::error_code ec;
            // symlink_status does not follow links, so a dangling link counts too. A path whose
            // status cannot be read counts as absent.
            if (fs::exists(fs::symlink_status(outDir / fs::u8path(plan.results[output].path), ec)))
                ++existing;
        }
    }
    return existing;
}

BackgroundUnpack::~BackgroundUnpack()
{
    // Decoding does not look at the flag, so the join can still last until the sheet is decoded.
    Cancel();
    if (m_thread.joinable()) m_thread.join();
}

bool BackgroundUnpack::Start(const CString& sheetPath, Descriptor descriptor, UnpackPlan plan,
                             fs::path outDir, UnpackOptions options, Progress progress, Finished finished)
{
    if (m_outcome.started) return false;
    try {
        m_thread = std::thread([this, sheetPath, descriptor = std::move(descriptor), plan = std::move(plan),
                                outDir = std::move(outDir), options = std::move(options),
                                progress = std::move(progress), finished = std::move(finished)]() mutable {
            Run(sheetPath, descriptor, std::move(plan), outDir, options, progress);
            // Runs on the thread itself, so it must not call Wait, which would join the thread to
            // itself.
            if (finished) finished();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Run never touches this field, so setting it while the thread works is no race.
    m_outcome.started = true;
    return true;
}

void BackgroundUnpack::Run(const CString& sheetPath, const Descriptor& descriptor, UnpackPlan plan,
                           const fs::path& outDir, const UnpackOptions& options, const Progress& progress)
{
    // The outcome is only read after the thread is joined.
    try {
        Image sheet;
        {
            // Decoding on this thread: COM and an imaging factory for its duration.
            PngSession session;
            m_outcome.sheetRead = DecodePng(sheetPath, sheet, m_outcome.sheetError);
        }
        if (!m_outcome.sheetRead) return;
        m_outcome.results =
            WriteUnpack(sheet, descriptor, std::move(plan), outDir, options, progress, &m_cancel);
    } catch (const std::bad_alloc&) {
        // Memory ran out before the writing started (a sheet too large to decode).
        m_outcome.sheetRead = false;
        m_outcome.sheetError = "Memory ran out.";
    }
}

BackgroundUnpack::Outcome BackgroundUnpack::Wait()
{
    if (m_thread.joinable()) m_thread.join();
    // The move leaves started true, so a later Start still returns false.
    return std::move(m_outcome);
}
