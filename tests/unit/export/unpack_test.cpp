// Unpacking a sheet into a folder: the plan (names, paths, refusals, --only,
// aliases), the files written (pixels, no temporary files left, parallel or not),
// progress and cancel, and folders that cannot be used.
#include "export/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "codec/png.h"
#include "export/cutframe.h"
#include "tests/support/images.h"
#include "tests/support/records.h"
#include "tests/support/sheetfiles.h"
#include "tests/unit/core/testfiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

// The picture a sprite's file should hold, cut straight from the sheet without a plan or a file. A
// failed cut is reported but does not stop the test; the comparison that uses the image then goes
// on with whatever CutFrame left in it.
Image Cut(const Image& sheet, const Sprite& s, bool untrim = true)
{
    Image image;
    std::string error;
    EXPECT_TRUE(CutFrame(sheet, s, CutOptions{untrim}, image, error)) << error;
    return image;
}

// The sizes matter besides the bytes: a 2 x 3 and a 3 x 2 image have equally long pixel data.
bool SamePixels(const Image& a, const Image& b)
{
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Reduces results to their kinds, in the same order, so that one comparison checks a whole run.
std::vector<UnpackResult::Kind> Kinds(const std::vector<UnpackResult>& results)
{
    std::vector<UnpackResult::Kind> kinds;
    for (const auto& r : results) kinds.push_back(r.kind);
    return kinds;
}

constexpr auto W = UnpackResult::Written;
constexpr auto S = UnpackResult::Skipped;
constexpr auto R = UnpackResult::Refused;
constexpr auto F = UnpackResult::Failed;
// Also the kind of an output that is planned but not yet written: a plan's results start as
// Cancelled and change when the file is dealt with.
constexpr auto C = UnpackResult::Cancelled;

TEST(UnpackPlan, NamesPathsAndRefusalsInFrameOrder)
{
    Sprite trimmed = MakeSprite("big", 0, 0, 4, 4);
    trimmed.trim = SpriteTrim{20000, 10, 0, 0};  // source size beyond the limit
    Sprite withAliases = MakeSprite("hero/idle", 2, 2, 3, 3);
    // One alias that can be written, one that differs from its own sprite's file only in letter
    // case, and one that would climb out of the output folder.
    withAliases.aliases = {"hero/stand", "HERO/IDLE.png", "../up"};
    Descriptor d =
        DescriptorOf({MakeSprite("a.png", 0, 0, 2, 2), trimmed, withAliases, MakeSprite("A.PNG", 1, 1, 2, 2),
                      MakeSprite("ui\\x", 0, 0, 1, 1), MakeSprite("pseudo", 0, 0, 1, 1)});
    // With the pseudo-record flag set, the last sprite is no picture of its own and must not
    // appear in the plan.
    d.reader = DescriptorReader::Positional;
    d.lastIsPseudoRecord = true;

    UnpackOptions options;
    options.aliases = true;
    const UnpackPlan plan = PlanUnpack(d, options);
    struct Row {
        std::string name;
        UnpackResult::Kind kind;
        std::string path;
        std::string reason;  // a part of the reason
    };
    // The five sprites' own names come first in frame order, then the three aliases, so the
    // aliases have the indexes 5 to 7. Paths are compared without regard to letter case and after
    // .png is added: "HERO/IDLE.png" meets hero/idle.png. The first to claim a path keeps it.
    const std::vector<Row> expected = {
        {"a.png", C, "a.png", ""},
        {"big", R, "", "larger than 16384 x 16384"},
        {"hero/idle", C, "hero/idle.png", ""},
        {"A.PNG", R, "", "the earlier frame \"a.png\""},
        {"ui\\x", R, "", "backslash"},
        {"hero/stand", C, "hero/stand.png", ""},
        {"HERO/IDLE.png", R, "", "the earlier frame \"hero/idle\""},
        {"../up", R, "", "\"..\" part"},
    };
    ASSERT_EQ(plan.results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const UnpackResult& r = plan.results[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.name, expected[i].name);
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.path, expected[i].path);
        // Finding an empty string always succeeds, so a row without a reason needs the stricter
        // check that follows.
        EXPECT_NE(r.reason.find(expected[i].reason), std::string::npos) << r.reason;
        if (expected[i].reason.empty()) {
            EXPECT_EQ(r.reason, "");
        }
    }
    // One job per sprite to cut, in frame order, holding all of its outputs.
    ASSERT_EQ(plan.jobs.size(), 2u);
    EXPECT_EQ(plan.jobs[0].sprite, 0u);
    // Outputs are indexes into plan.results, not paths.
    EXPECT_EQ(plan.jobs[0].outputs, std::vector<size_t>{0});
    EXPECT_EQ(plan.jobs[1].sprite, 2u);
    // The sprite is cut once for both files: result 2 is its own name, result 5 the alias
    // hero/stand. The two refused aliases have results but no place in the job.
    EXPECT_EQ(plan.jobs[1].outputs, (std::vector<size_t>{2, 5}));
    // Counts files rather than jobs: one for a.png and two for hero/idle.
    EXPECT_EQ(plan.outputs, 3u);

    // Without aliases only the sprites' own names; the pseudo-record never.
    const UnpackPlan plain = PlanUnpack(d, UnpackOptions{});
    // Six sprites less the pseudo-record. Three of the five are refused, which leaves a.png and
    // hero/idle.png as the outputs.
    EXPECT_EQ(plain.results.size(), 5u);
    EXPECT_EQ(plain.outputs, 2u);
}

TEST(UnpackPlan, OnlyPicksNamesAndNamesTheOnesThatMatchNone)
{
    Sprite hero = MakeSprite("hero", 0, 0, 2, 2);
    hero.aliases = {"hero_alias"};
    const Descriptor d = DescriptorOf({MakeSprite("A.png", 0, 0, 1, 1), hero, MakeSprite("b", 1, 1, 1, 1)});

    UnpackOptions options;
    // A repeated name, one that no sprite has, an alias, and one that differs from "A.png" only in
    // letter case.
    options.only = {"b", "missing", "b", "hero_alias", "a.png"};
    UnpackPlan plan = PlanUnpack(d, options);
    // Five names give four results, since the second "b" adds nothing.
    ASSERT_EQ(plan.results.size(), 4u);
    EXPECT_EQ(plan.results[0].name, "b");
    EXPECT_EQ(plan.results[0].kind, C);
    EXPECT_EQ(plan.results[1].name, "missing");  // unmatched names follow, in the order given
    EXPECT_EQ(plan.results[1].reason, "No sprite has this name.");
    EXPECT_EQ(plan.results[2].name, "hero_alias");
    // A name that is only an alias gets its own reason, which tells the user the sprite exists and
    // how to reach it.
    EXPECT_EQ(plan.results[2].reason, "It is an alias of \"hero\"; aliases are written only when asked for.");
    EXPECT_EQ(plan.results[3].name, "a.png");  // names match exactly, letter case included
    EXPECT_EQ(plan.results[3].kind, R);
    EXPECT_EQ(plan.outputs, 1u);

    // With aliases, an alias alone brings its sprite's job; jobs stay in frame order.
    options.aliases = true;
    plan = PlanUnpack(d, options);
    // hero was not asked for by its own name, yet its sprite must be cut for the alias. The list
    // names "b" first, but sprite 1 still comes before sprite 2.
    ASSERT_EQ(plan.jobs.size(), 2u);
    EXPECT_EQ(plan.jobs[0].sprite, 1u);
    EXPECT_EQ(plan.jobs[1].sprite, 2u);
    EXPECT_EQ(plan.results[plan.jobs[0].outputs[0]].path, "hero_alias.png");
}

TEST(UnpackThreads, FewSpritesOneThreadManySharedAmongCores)
{
    // The rows fit one thread for each full eight jobs, at least one and at most the limit: 15
    // jobs give 1, 16 give 2, 40 give 5, and 1000 would give 125 but stop at the limit of 4.
    const struct {
        size_t jobs;
        unsigned limit;
        unsigned threads;
    } cases[] = {{0, 4, 1}, {1, 4, 1}, {15, 8, 1}, {16, 8, 2}, {40, 16, 5}, {1000, 4, 4}, {1000, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(UnpackThreads(c.jobs, c.limit), c.threads) << c.jobs << " " << c.limit;
    // With a limit of 0 no exact number is expected, only that there is a thread to do the work.
    EXPECT_GE(UnpackThreads(1000, 0), 1u);
}

// A sheet of n frames in 6 x 6 cells, every third rotated, every second trimmed,
// in a few folders.
Descriptor ManyFrames(int n)
{
    std::vector<Sprite> sprites;
    for (int i = 0; i < n; ++i) {
        // Sixteen cells of 6 pixels make a 96 pixel row. Frame 17 is set2/f17 at 6, 6 with a size
        // of 5 x 5. Pieces are 4 or 5 wide and 5 high, so they stay inside their cell turned or
        // not.
        Sprite s = MakeSprite("set" + std::to_string(i % 3) + "/f" + std::to_string(i), (i % 16) * 6,
                              (i / 16) * 6, 4 + i % 2, 5, i % 3 == 0);
        // The piece stays inside its source: frame 0 is 4 x 5 in a 7 x 7 source at 1, 2, so it
        // ends at 5 across and 7 down.
        if (i % 2 == 0) s.trim = SpriteTrim{s.w + 3, s.h + 2, 1, 2};
        sprites.push_back(s);
    }
    return DescriptorOf(sprites);
}

TEST(UnpackWrite, EveryFileHoldsItsCutFrameWhateverTheThreads)
{
    PngSession session;  // decoding many files: COM once (on Windows), not per call
    const Image sheet = PatternSheet(96, 96);
    const Descriptor d = ManyFrames(120);
    // The same sheet and plan with one thread and with four, each in a fresh folder, so files of
    // the first round cannot stand in for those of the second.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        const fs::path out = dir.path() / "out";
        UnpackOptions options;
        options.threads = threads;
        const std::vector<UnpackResult> results = WriteUnpack(sheet, d, PlanUnpack(d, options), out, options);
        ASSERT_EQ(results.size(), 120u);
        // Tree lists folders with a slash at the end, so the folders the run makes have to be
        // expected along with the files.
        std::set<std::string> expectedTree = {"set0/", "set1/", "set2/"};
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].kind, W) << results[i].name << ": " << results[i].reason;
            expectedTree.insert(results[i].path);
            // Result paths are UTF-8 and relative to the output folder; u8path keeps them from
            // being read in the system's own encoding.
            EXPECT_TRUE(SamePixels(Decoded(out / fs::u8path(results[i].path)), Cut(sheet, d.sprites[i])))
                << results[i].path;
        }
        EXPECT_EQ(Tree(out), expectedTree);  // nothing else: no temporary file is left
    }
}

TEST(UnpackWrite, AliasesAreCopiesAndNoUntrimWritesTheCutPiece)
{
    const Image sheet = PatternSheet(16, 16);
    Sprite s = MakeSprite("hero", 3, 2, 4, 6, true);
    // The 4 x 6 piece lies at 2, 1 in a 9 x 8 source, so the trimmed and the untrimmed picture
    // differ in both width and height.
    s.trim = SpriteTrim{9, 8, 2, 1};
    s.aliases = {"copies/hero2"};
    const Descriptor d = DescriptorOf({s});
    TempDir dir;
    UnpackOptions options;
    options.aliases = true;
    const auto results = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path(), options);
    // One result for the sprite and one for its alias, though both come from a single cut.
    EXPECT_EQ(Kinds(results), (std::vector<UnpackResult::Kind>{W, W}));
    const Image first = Decoded(dir.path() / "hero.png");
    // 9 is the source's width and not the piece's 4: putting the trimmed margin back is the
    // default.
    EXPECT_EQ(first.width, 9);
    EXPECT_TRUE(SamePixels(first, Cut(sheet, s)));
    EXPECT_EQ(testfiles::ReadAll(dir.path() / "hero.png"),
              testfiles::ReadAll(dir.path() / "copies/hero2.png"));

    options.untrim = false;
    options.aliases = false;
    // A new folder is needed: overwriting is off, so the hero.png written above would make this
    // run skip its only file.
    TempDir plain;
    EXPECT_EQ(Kinds(WriteUnpack(sheet, d, PlanUnpack(d, options), plain.path(), options)),
              std::vector<UnpackResult::Kind>{W});
    const Image cut = Decoded(plain.path() / "hero.png");
    // The piece's own 4 x 6, without the margin of the 9 x 8 source.
    EXPECT_EQ(cut.width, 4);
    EXPECT_EQ(cut.height, 6);
    EXPECT_TRUE(SamePixels(cut, Cut(sheet, s, false)));
}

TEST(UnpackWrite, ExistingFilesAreSkippedUnlessOverwritingAndFramesOffTheSheetNoted)
{
    const Image sheet = PatternSheet(8, 8);
    // "edge" covers 6 to 10 both ways on an 8 x 8 sheet, so only its upper left 2 x 2 pixels
    // exist.
    const Descriptor d = DescriptorOf(
        {MakeSprite("keep", 0, 0, 2, 2), MakeSprite("new", 2, 2, 2, 2), MakeSprite("edge", 6, 6, 4, 4)});
    TempDir dir;
    // Content that no unpacking could produce, so it shows whether the file was left alone or
    // replaced.
    dir.Write("keep.png", "not a png");
    UnpackOptions options;
    auto results = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path(), options);
    // A skipped file does not hold up the ones after it, and a frame partly off the sheet is
    // written all the same.
    EXPECT_EQ(Kinds(results), (std::vector<UnpackResult::Kind>{S, W, W}));
    EXPECT_EQ(results[0].reason, "The file exists already.");
    EXPECT_EQ(testfiles::ReadAll(dir.path() / "keep.png"), "not a png");
    EXPECT_EQ(results[1].reason, "");
    // A written file can carry a reason too, so a reason alone does not mean failure; the kind
    // decides.
    EXPECT_EQ(results[2].reason, "Part of the frame lies outside the sheet; that part is transparent.");

    options.overwrite = true;
    results = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path(), options);
    EXPECT_EQ(Kinds(results), (std::vector<UnpackResult::Kind>{W, W, W}));
    EXPECT_TRUE(SamePixels(Decoded(dir.path() / "keep.png"), Cut(sheet, d.sprites[0])));
    // Replacing three files leaves the same three names, so no temporary file stays behind here
    // either.
    EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"keep.png", "new.png", "edge.png"}));
}

TEST(UnpackWrite, FoldersThatCannotBeUsedFailTheirFilesOnly)
{
    const Image sheet = PatternSheet(8, 8);
    // Two sprites need "file" as a folder, directly and one level further up; "dir" needs dir.png
    // as a file. Both names are taken by the wrong kind of thing below, and only "ok/b" has a free
    // path.
    const Descriptor d = DescriptorOf({MakeSprite("file/a", 0, 0, 2, 2), MakeSprite("dir", 0, 0, 2, 2),
                                       MakeSprite("ok/b", 0, 0, 2, 2), MakeSprite("file/c/d", 0, 0, 2, 2)});
    TempDir dir;
    dir.Write("file", "a file where a folder is needed");
    fs::create_directory(dir.path() / "dir.png");
    UnpackOptions options;
    // Even with overwriting on, a file is not replaced by a folder nor a folder by a file.
    options.overwrite = true;
    const auto results = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path(), options);
    EXPECT_EQ(Kinds(results), (std::vector<UnpackResult::Kind>{F, F, W, F}));
    EXPECT_EQ(results[0].reason, "The folder \"file\" is a file in the output folder.");
    EXPECT_EQ(results[1].reason, "A folder of that name exists.");
    EXPECT_EQ(results[3].reason, "The folder \"file\" is a file in the output folder.");
    // The failed files leave nothing behind, not even a folder for "file/c"; what was in the way
    // is still there.
    EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"file", "dir.png/", "ok/", "ok/b.png"}));

    // An output folder that cannot be made fails every file.
    const auto none = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path() / "file" / "out", options);
    EXPECT_EQ(Kinds(none), (std::vector<UnpackResult::Kind>{F, F, F, F}));
    EXPECT_NE(none[0].reason.find("The output folder cannot be made"), std::string::npos) << none[0].reason;
}

#ifndef _WIN32
TEST(UnpackWrite, NothingIsWrittenThroughALinkedFolder)
{
    const Image sheet = PatternSheet(8, 8);
    const Descriptor d = DescriptorOf({MakeSprite("ui/a", 0, 0, 2, 2), MakeSprite("b", 0, 0, 2, 2)});
    TempDir dir, elsewhere;
    // The link leads to an existing folder that could be written to, so the failure comes from the
    // link itself.
    fs::create_directory_symlink(elsewhere.path(), dir.path() / "ui");
    const auto results = WriteUnpack(sheet, d, PlanUnpack(d, UnpackOptions{}), dir.path(), UnpackOptions{});
    // Only the sprite behind the link fails; "b", written beside it, does not.
    EXPECT_EQ(Kinds(results), (std::vector<UnpackResult::Kind>{F, W}));
    EXPECT_EQ(results[0].reason, "The folder \"ui\" is a link; nothing is written through links.");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}
#endif

TEST(UnpackWrite, ProgressCountsEveryOutputAndCancelStopsTheRest)
{
    const Image sheet = PatternSheet(96, 96);
    const Descriptor d = ManyFrames(100);
    TempDir dir;
    // Set inside a progress call while the writing threads look at it, hence atomic.
    std::atomic<bool> cancel{false};
    // Filled without a lock, which relies on the progress calls coming one at a time even with two
    // threads.
    std::vector<size_t> calls, totals;
    UnpackOptions options;
    options.threads = 2;
    const auto results = WriteUnpack(
        sheet, d, PlanUnpack(d, options), dir.path(), options,
        [&](size_t done, size_t total) {
            calls.push_back(done);
            totals.push_back(total);
            if (done == 30) cancel = true;
        },
        &cancel);
    // Each call counts one more; after the cancel, at most the sprites already
    // taken (one per thread) finish.
    ASSERT_GE(calls.size(), 30u);
    ASSERT_LE(calls.size(), 32u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], i + 1);
    // The total stays at all 100 outputs in every call, also in those that come after the cancel.
    EXPECT_EQ(std::count(totals.begin(), totals.end(), 100u), std::ptrdiff_t(totals.size()));
    std::set<std::string> written = {"set0/", "set1/", "set2/"};
    for (const UnpackResult& r : results) {
        if (r.kind == W) {
            written.insert(r.path);
        } else {
            EXPECT_EQ(r.kind, C);
            EXPECT_EQ(r.reason, "The run was cancelled before it was written.");
        }
    }
    // The set starts with three folder names; without them it holds one path per written file, and
    // each of those had one progress call.
    EXPECT_EQ(written.size() - 3, calls.size());
    EXPECT_EQ(Tree(dir.path()), written);

    // Cancelled before the start: nothing is written, not even the folder.
    const auto none =
        WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path() / "never", options, nullptr, &cancel);
    const std::vector<UnpackResult::Kind> kinds = Kinds(none);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), C), 100);
    EXPECT_FALSE(fs::exists(dir.path() / "never"));
}

}  // namespace
