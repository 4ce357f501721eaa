/*
 * Plans which sequences of a sheet become animated PNG files, then makes and writes them one by
 * one. PlanAnimations filters by the names asked for, claims an output path for each sequence and
 * gathers the refusals. WriteAnimations takes that plan and, for each entry, prepares the path,
 * builds the frames, encodes them and places the file. The two share one rule: the result at index
 * i belongs to the sequence at index i, and results without a sequence come after those.
 */
#include "model/animexport.h"

#include <new>
#include <unordered_map>

#include "export/outfolder.h"
#include "export/outnames.h"

namespace {

// The output name of a sequence: its name as a file with ".png" after it, dots and
// all ("run.left" gives "run.left.png").
std::string OutputName(const std::string& sequenceName)
{
    return sequenceName + ".png";
}

}  // namespace

AnimPlan PlanAnimations(const Descriptor& descriptor, const AnimOptions& options)
{
    AnimPlan plan;
    // The flag turns true once a sequence of that name is found. The map has no order of its own,
    // so onlyOrder keeps the names as first given, without duplicates.
    std::unordered_map<std::string, bool> only;
    std::vector<std::string> onlyOrder;
    for (const std::string& name : options.only)
        if (only.emplace(name, false).second) onlyOrder.push_back(name);

    OutputPathSet paths;
    std::vector<UnpackResult> refused;
    for (Sequence& sequence : FindSequences(descriptor)) {
        if (!only.empty()) {
            const auto it = only.find(sequence.name);
            if (it == only.end()) continue;
            // Marked before the path is checked, so a sequence refused below is not also reported
            // as a name that matched nothing.
            it->second = true;
        }
        UnpackResult r;
        r.name = sequence.name;
        if (sequence.name.empty()) {
            r.kind = UnpackResult::Refused;
            r.reason = "The sequence has no name.";
        } else if (!paths.Add(OutputName(sequence.name), r.path, r.reason)) {
            r.kind = UnpackResult::Refused;
            r.path.clear();
        } else {
            // Both lists grow together here and nowhere else in the loop, which keeps their
            // indexes paired.
            plan.sequences.push_back(std::move(sequence));
            plan.results.push_back(std::move(r));
            continue;
        }
        refused.push_back(std::move(r));
    }
    // Appended only now, because a refusal placed among the others would shift the results against
    // the sequences.
    for (UnpackResult& r : refused) plan.results.push_back(std::move(r));
    for (const std::string& name : onlyOrder) {
        if (only[name]) continue;
        UnpackResult r;
        r.kind = UnpackResult::Refused;
        r.name = name;
        r.reason = "No sequence has this name.";
        plan.results.push_back(std::move(r));
    }
    return plan;
}

bool EncodeAnimation(const Animation& animation, int fps, std::vector<uint8_t>& apng, std::string& error)
{
    return EncodeApng(animation.frames, ApngFramesOf(animation, fps), apng, error);
}

std::vector<UnpackResult> WriteAnimations(const std::vector<const Image*>& pages,
                                          const Descriptor& descriptor, AnimPlan plan,
                                          const std::filesystem::path& outDir, const AnimOptions& options)
{
    OutputFolder folder(outDir);
    Animation animation;
    std::vector<uint8_t> apng;
    for (size_t i = 0; i < plan.sequences.size(); ++i) {
        UnpackResult& r = plan.results[i];
        std::string error;
        bool exists = false, isFolder = false;
        if (!folder.Prepare(r.path, exists, isFolder, error)) {
            r.kind = UnpackResult::Failed;
            r.reason = error;
            continue;
        }
        // Tested before any frame is cut, so a skipped file costs no cutting or encoding.
        if (exists && !options.overwrite) {
            r.kind = UnpackResult::Skipped;
            r.reason = "The file exists already.";
            continue;
        }
        if (isFolder) {
            r.kind = UnpackResult::Failed;
            r.reason = "A folder of that name exists.";
            continue;
        }
        try {
            if (!MakeAnimation(pages, descriptor.sprites, plan.sequences[i], animation, error)) {
                r.kind = UnpackResult::Refused;
                // A frame that cannot be made counts as a refusal and loses its path; failures to
                // encode or place keep theirs.
                r.path.clear();
                r.reason = error;
                continue;
            }
            if (!EncodeAnimation(animation, options.fps, apng, error) || !folder.Place(r.path, apng, error)) {
                r.kind = UnpackResult::Failed;
                r.reason = error;
                continue;
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory ends this sequence only; the loop goes on with the next.
            r.kind = UnpackResult::Failed;
            r.reason = "Memory ran out.";
            continue;
        }
        r.kind = UnpackResult::Written;
    }
    // A member of a parameter is not moved on return by itself; without std::move the results
    // would be copied.
    return std::move(plan.results);
}

std::string AnimationFileName(const std::string& sequenceName)
{
    std::string path, error;
    if (sequenceName.empty() || !MakeOutputPath(OutputName(sequenceName), path, error)) return std::string();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}
