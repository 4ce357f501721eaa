#include "export/unpack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "codec/png.h"
#include "export/cutframe.h"
#include "export/outnames.h"

namespace fs = std::filesystem;

namespace {

// Below this many sprites one thread does the work: starting threads (and, under
// Windows, COM and an imaging factory in each) would cost more than it saves.
constexpr size_t kParallelFrom = 16;
// Each further thread gets at least this many sprites.
constexpr size_t kSpritesPerThread = 8;

const size_t kNoJob = size_t(-1);

std::string Quote(const std::string& text)
{
    return "\"" + text + "\"";
}

// The folder part of an output path ("ui/slider" of "ui/slider/knob.png"; "" for
// a file at the top).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

fs::path Join(const fs::path& dir, const std::string& relative)
{
    return relative.empty() ? dir : dir / fs::u8path(relative);
}

// Writes bytes to a new file at path; false with errno's text in error.
bool WriteNewFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
#ifdef _WIN32
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (!f) {
        error = std::string("The file cannot be made: ") + std::strerror(errno) + ".";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int savedErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        error =
            std::string("The file cannot be written: ") + std::strerror(written ? errno : savedErrno) + ".";
        std::error_code ignored;
        fs::remove(path, ignored);
        return false;
    }
    return true;
}

// One WriteUnpack call: what its threads share.
class Run {
public:
    Run(const Image& sheet, const Descriptor& descriptor, UnpackPlan& plan, const fs::path& outDir,
        const UnpackOptions& options, const UnpackProgress& progress, const std::atomic<bool>* cancel)
        : m_sheet(sheet),
          m_descriptor(descriptor),
          m_plan(plan),
          m_outDir(outDir),
          m_options(options),
          m_progress(progress),
          m_cancel(cancel)
    {
        std::random_device random;
        m_tempBase = uint64_t(random()) << 32 | random();
    }

    // Takes jobs until none are left or the run is cancelled.
    void Work()
    {
        // COM and an imaging factory for this thread, on Windows. Without a session
        // (memory ran out) each call starts its own.
        std::optional<PngSession> session;
        try {
            session.emplace();
        } catch (const std::bad_alloc&) {}
        Image image;
        std::vector<uint8_t> png;
        for (;;) {
            if (m_cancel && m_cancel->load()) return;
            const size_t index = m_next.fetch_add(1);
            if (index >= m_plan.jobs.size()) return;
            const UnpackJob& job = m_plan.jobs[index];
            try {
                DoJob(job, image, png);
            } catch (const std::bad_alloc&) {
                FailOpen(job, "Memory ran out.");
            } catch (const std::exception& e) {
                FailOpen(job, std::string("Writing failed: ") + e.what() + ".");
            }
            for (size_t i = 0; i < job.outputs.size(); ++i) Done();
        }
    }

private:
    UnpackResult& Result(size_t output) { return m_plan.results[output]; }

    // Marks every output of job that is not done yet as failed.
    void FailOpen(const UnpackJob& job, const std::string& reason)
    {
        for (size_t output : job.outputs) {
            UnpackResult& r = Result(output);
            if (r.kind == UnpackResult::Cancelled) {
                r.kind = UnpackResult::Failed;
                r.reason = reason;
            }
        }
    }

    void DoJob(const UnpackJob& job, Image& image, std::vector<uint8_t>& png)
    {
        // Folders first, then what exists: a path is looked at only once every
        // folder on the way to it is known to be a real folder inside outDir.
        std::vector<size_t> todo;
        for (size_t output : job.outputs) {
            UnpackResult& r = Result(output);
            std::string error;
            if (!EnsureFolder(FolderOf(r.path), error)) {
                r.kind = UnpackResult::Failed;
                r.reason = error;
                continue;
            }
            std::error_code ec;
            const fs::file_status st = fs::symlink_status(Join(m_outDir, r.path), ec);
            if (fs::exists(st)) {
                if (!m_options.overwrite) {
                    r.kind = UnpackResult::Skipped;
                    r.reason = "The file exists already.";
                    continue;
                }
                if (fs::is_directory(st)) {
                    r.kind = UnpackResult::Failed;
                    r.reason = "A folder of that name exists.";
                    continue;
                }
            }
            todo.push_back(output);
        }
        if (todo.empty()) return;

        const Sprite& sprite = m_descriptor.sprites[job.sprite];
        std::string error;
        if (!CutFrame(m_sheet, sprite, CutOptions{m_options.untrim}, image, error) ||
            !EncodePngBytes(image, png, error)) {
            FailOpen(job, error);
            return;
        }
        const bool inside = FrameInsideSheet(sprite, m_sheet.width, m_sheet.height);
        for (size_t output : todo) {
            UnpackResult& r = Result(output);
            if (Place(r.path, png, error)) {
                r.kind = UnpackResult::Written;
                if (!inside) r.reason = "Part of the frame lies outside the sheet; that part is transparent.";
            } else {
                r.kind = UnpackResult::Failed;
                r.reason = error;
            }
        }
    }

    // Writes png under a temporary name in the output's folder, then renames it to
    // the output's name (replacing a file there).
    bool Place(const std::string& path, const std::vector<uint8_t>& png, std::string& error)
    {
        char temp[64];
        std::snprintf(temp, sizeof temp, ".lumbrack-unpack-%016llx-%zu.tmp", (unsigned long long)m_tempBase,
                      m_tempCounter.fetch_add(1));
        const fs::path target = Join(m_outDir, path);
        const fs::path tempPath = target.parent_path() / temp;
        if (!WriteNewFile(tempPath, png, error)) return false;
        std::error_code ec;
        fs::rename(tempPath, target, ec);
        if (ec) {
            fs::remove(tempPath, ec);
            error = "The file cannot be put in place: " + ec.message() + ".";
            return false;
        }
        return true;
    }

    // Makes sure that folder (an output path's folder part) is a real folder inside
    // outDir, making it and the folders above it as needed. The answer for each
    // folder is kept: threads ask for the same folders.
    bool EnsureFolder(const std::string& folder, std::string& error)
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        return EnsureFolderLocked(folder, error);
    }

    bool EnsureFolderLocked(const std::string& folder, std::string& error)
    {
        const auto known = m_folders.find(folder);
        if (known != m_folders.end()) {
            error = known->second;
            return error.empty();
        }
        if (folder.empty()) {
            std::error_code ec;
            fs::create_directories(m_outDir, ec);
            if (!ec && !fs::is_directory(m_outDir, ec))
                error = "The output folder is not a folder.";
            else if (ec)
                error = "The output folder cannot be made: " + ec.message() + ".";
        } else if (EnsureFolderLocked(FolderOf(folder), error)) {
            const fs::path dir = Join(m_outDir, folder);
            std::error_code ec;
            const fs::file_status st = fs::symlink_status(dir, ec);
            if (!fs::exists(st)) {
                fs::create_directory(dir, ec);
                if (ec) error = "The folder " + Quote(folder) + " cannot be made: " + ec.message() + ".";
            } else if (fs::is_symlink(st)) {
                error = "The folder " + Quote(folder) + " is a link; nothing is written through links.";
            } else if (!fs::is_directory(st)) {
                error = "The folder " + Quote(folder) + " is a file in the output folder.";
            }
        }
        m_folders.emplace(folder, error);
        return error.empty();
    }

    void Done()
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        ++m_done;
        if (!m_progress) return;
        try {
            m_progress(m_done, m_plan.outputs);
        } catch (...) {
            // A progress display that fails does not stop the writing.
        }
    }

    const Image& m_sheet;
    const Descriptor& m_descriptor;
    UnpackPlan& m_plan;
    const fs::path m_outDir;
    const UnpackOptions& m_options;
    const UnpackProgress& m_progress;
    const std::atomic<bool>* m_cancel;

    std::atomic<size_t> m_next{0};
    uint64_t m_tempBase = 0;
    std::atomic<size_t> m_tempCounter{0};

    std::mutex m_folderMutex;
    std::map<std::string, std::string> m_folders;  // folder -> why it cannot be used ("" when it can)

    std::mutex m_progressMutex;
    size_t m_done = 0;
};

}  // namespace

UnpackPlan PlanUnpack(const Descriptor& descriptor, const UnpackOptions& options)
{
    UnpackPlan plan;
    const size_t count = descriptor.SpriteCount();
    const CutOptions cut{options.untrim};

    // --only names, each once, with whether some output had that name.
    std::unordered_map<std::string, bool> only;
    std::vector<std::string> onlyOrder;
    for (const std::string& name : options.only)
        if (only.emplace(name, false).second) onlyOrder.push_back(name);
    const auto selected = [&](const std::string& name) {
        if (only.empty()) return true;
        const auto it = only.find(name);
        if (it == only.end()) return false;
        it->second = true;
        return true;
    };

    OutputPathSet paths;
    std::vector<size_t> jobOf(count, kNoJob);
    const auto add = [&](size_t sprite, const std::string& name) {
        UnpackResult r;
        r.name = name;
        int width = 0, height = 0;
        if (!FrameImageSize(descriptor.sprites[sprite], cut, width, height, r.reason)) {
            r.kind = UnpackResult::Refused;
        } else if (!paths.Add(name, r.path, r.reason)) {
            r.kind = UnpackResult::Refused;
            r.path.clear();
        } else {
            if (jobOf[sprite] == kNoJob) {
                jobOf[sprite] = plan.jobs.size();
                plan.jobs.emplace_back();
                plan.jobs.back().sprite = sprite;
            }
            plan.jobs[jobOf[sprite]].outputs.push_back(plan.results.size());
            ++plan.outputs;
        }
        plan.results.push_back(std::move(r));
    };

    for (size_t i = 0; i < count; ++i)
        if (selected(descriptor.sprites[i].name)) add(i, descriptor.sprites[i].name);
    for (size_t i = 0; i < count && options.aliases; ++i)
        for (const std::string& alias : descriptor.sprites[i].aliases)
            if (selected(alias)) add(i, alias);

    for (const std::string& name : onlyOrder) {
        if (only[name]) continue;
        UnpackResult r;
        r.kind = UnpackResult::Refused;
        r.name = name;
        r.reason = "No sprite has this name.";
        for (size_t i = 0; i < count; ++i) {
            const auto& aliases = descriptor.sprites[i].aliases;
            if (std::find(aliases.begin(), aliases.end(), name) != aliases.end()) {
                r.reason = "It is an alias of " + Quote(descriptor.sprites[i].name) +
                           "; aliases are written only when asked for.";
                break;
            }
        }
        plan.results.push_back(std::move(r));
    }

    // Jobs in frame order (a sprite wanted only under an alias came in late).
    std::sort(plan.jobs.begin(), plan.jobs.end(),
              [](const UnpackJob& a, const UnpackJob& b) { return a.sprite < b.sprite; });
    return plan;
}

unsigned UnpackThreads(size_t jobs, unsigned limit)
{
    if (jobs < kParallelFrom) return 1;
    unsigned cores = limit ? limit : std::thread::hardware_concurrency();
    if (cores == 0) cores = 1;
    return unsigned(std::min<size_t>(cores, std::max<size_t>(1, jobs / kSpritesPerThread)));
}

std::vector<UnpackResult> WriteUnpack(const Image& sheet, const Descriptor& descriptor, UnpackPlan plan,
                                      const fs::path& outDir, const UnpackOptions& options,
                                      const UnpackProgress& progress, const std::atomic<bool>* cancel)
{
    Run run(sheet, descriptor, plan, outDir, options, progress, cancel);
    std::vector<std::thread> helpers;
    const unsigned threads = UnpackThreads(plan.jobs.size(), options.threads);
    try {
        for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([&run] { run.Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than hoped for: those that started (and this one) do the work.
    }
    run.Work();
    for (std::thread& t : helpers) t.join();

    for (UnpackResult& r : plan.results)
        if (r.kind == UnpackResult::Cancelled && r.reason.empty())
            r.reason = "The run was cancelled before it was written.";
    return std::move(plan.results);
}
