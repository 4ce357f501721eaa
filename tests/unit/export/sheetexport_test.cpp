// Exports a window starts: one sprite to a chosen file (the same bytes unpacking
// writes), existing files counted before writing, an unpacking on a thread of its
// own (progress, cancel, a sheet that cannot be read).
#include "export/sheetexport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "codec/png.h"
#include "tests/support/images.h"
#include "tests/support/records.h"
#include "tests/support/sheetfiles.h"
#include "tests/unit/core/testfiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::ReadAll;
using testfiles::TempDir;
using testfiles::ToCString;

// 8 x 8 frames in rows of 12 on a 96 x 96 sheet, every third one rotated and every
// fourth one trimmed out of a larger source.
Descriptor Frames(size_t count)
{
    // Each frame's cell comes from its index: i % 12 is the column and i / 12 % 12 the row, so
    // frame 13 sits at x 8, y 8. The row starts again after 144 frames, so a count above that
    // would reuse cells.
    Descriptor d;
    d.reader = DescriptorReader::Json;
    for (size_t i = 0; i < count; ++i) {
        Sprite s = MakeSprite("f" + std::to_string(i) + ".png", int(i % 12) * 8, int(i / 12 % 12) * 8, 8, 8,
                              i % 3 == 0);
        // The source is 12 x 10 with the 8 x 8 piece at 3, 1, which leaves an empty margin on
        // every side. Indexes divisible by 12 are both rotated and trimmed.
        if (i % 4 == 0) s.trim = SpriteTrim{12, 10, 3, 1};
        d.sprites.push_back(s);
    }
    return d;
}

TEST(SheetExport, OneSpriteToAChosenFileHoldsTheBytesUnpackingWrites)
{
    PngSession session;
    const Image sheet = PatternSheet(96, 96);
    const Descriptor d = Frames(20);
    TempDir dir;
    UnpackOptions options;
    // The reference files: the whole sheet unpacked under the sprites' own names. Results come in
    // sprite order, so all[sprite] below gives the file of that sprite.
    const auto all = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path() / "all", options);
    for (size_t sprite : {0u, 3u, 5u}) {  // trimmed and rotated, rotated, plain
        SCOPED_TRACE(sprite);
        const std::string file = "chosen " + std::to_string(sprite) + ".png";
        UnpackOptions one;
        one.overwrite = true;
        // A plan for one sprite still takes the whole descriptor and an index into it; only the
        // file's name comes from the caller.
        const UnpackPlan plan = PlanOneFile(d, sprite, file, one);
        ASSERT_EQ(plan.outputs, 1u);
        const auto results = WriteUnpack(sheet, d, plan, dir.path() / "one", one);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].kind, UnpackResult::Written) << results[0].reason;
        // The result keeps the sprite's name, such as f3.png, though the file is called "chosen
        // 3.png".
        EXPECT_EQ(results[0].name, d.sprites[sprite].name);
        const std::string bytes = ReadAll(dir.path() / "one" / file);
        // Two empty strings would also be equal, so the content is checked to be there before the
        // comparison.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, ReadAll(dir.path() / "all" / all[sprite].path));
    }
    // Written again over the same file: replaced, and nothing else is left.
    UnpackOptions overwrite;
    overwrite.overwrite = true;
    // Sprite 5 goes over the file that holds sprite 0. The first is a plain 8 x 8 picture and the
    // second a 12 x 10 one, so a file left as it was would fail the comparison.
    const auto again =
        WriteUnpack(sheet, d, PlanOneFile(d, 5, "chosen 0.png", overwrite), dir.path() / "one", overwrite);
    EXPECT_EQ(again[0].kind, UnpackResult::Written);
    EXPECT_EQ(ReadAll(dir.path() / "one" / "chosen 0.png"), ReadAll(dir.path() / "all" / all[5].path));
    EXPECT_EQ(Files(dir.path() / "one"),
              (std::set<std::string>{"chosen 0.png", "chosen 3.png", "chosen 5.png"}));

    // A frame that cannot be made is refused as unpacking refuses it; nothing to write.
    Descriptor bad = d;
    // A width of 0 leaves nothing to cut, which the plan can tell without the sheet.
    bad.sprites[2].w = 0;
    const UnpackPlan refused = PlanOneFile(bad, 2, "x.png", UnpackOptions{});
    // Refusals have a result but no output, so a caller must look at both counts: no output does
    // not mean no message to show.
    EXPECT_EQ(refused.outputs, 0u);
    ASSERT_EQ(refused.results.size(), 1u);
    EXPECT_EQ(refused.results[0].kind, UnpackResult::Refused);
    // The whole-sheet plan has one result per sprite in frame order, so its index 2 is the same
    // sprite.
    EXPECT_EQ(refused.results[0].reason, PlanUnpack(bad, UnpackOptions{}).results[2].reason);
    EXPECT_FALSE(refused.results[0].reason.empty());
}

TEST(SheetExport, ExistingFilesAreCountedBeforeAnyIsWritten)
{
    TempDir dir;
    Descriptor d = Frames(5);
    // A name with a folder and no extension: the file looked for is sub/b.png, the planned path
    // rather than the name.
    d.sprites[1].name = "sub/b";
    d.sprites[4].w = 0;  // refused: never counted
    const UnpackPlan plan = PlanUnpack(d, UnpackOptions{});
    EXPECT_EQ(CountExisting(plan, dir.path()), 0u);
    // An output folder that does not exist yet counts as holding no files; it is no error.
    EXPECT_EQ(CountExisting(plan, dir.path() / "missing"), 0u);
    dir.Write("f0.png", "x");
    dir.Write("f4.png", "x");  // the refused sprite's name
    fs::create_directory(dir.path() / "sub");
    dir.Write("sub/b.png", "x");
    fs::create_directory(dir.path() / "f2.png");  // a folder of a file's name counts too
    // The three are f0.png, sub/b.png and the folder f2.png. f4.png exists but belongs to no
    // planned output, and f3.png was never made.
    EXPECT_EQ(CountExisting(plan, dir.path()), 3u);
}

TEST(BackgroundUnpack, WritesEverySpriteOnItsOwnThreadAndSaysWhenDone)
{
    PngSession session;
    TempDir dir;
    const Image sheet = PatternSheet(96, 96);
    // A fatal failure inside a helper returns only from the helper; the macro makes the test stop
    // here too, before it unpacks a sheet that was not written.
    ASSERT_NO_FATAL_FAILURE(WritePng(sheet, dir.path() / "sheet.png"));
    const Descriptor d = Frames(40);
    UnpackOptions options;
    options.threads = 2;

    // The callbacks run on other threads than the test, so what they record is guarded. After Wait
    // the run is over and the test reads it without the lock.
    std::mutex mutex;
    std::vector<size_t> calls;
    std::thread::id progressThread, finishedThread;
    int finished = 0;
    BackgroundUnpack run;
    ASSERT_TRUE(run.Start(
        ToCString(dir.path() / "sheet.png"), d, PlanUnpack(d, options), dir.path() / "out", options,
        [&](size_t done, size_t total) {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(total, 40u);
            calls.push_back(done);
            progressThread = std::this_thread::get_id();
        },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            finishedThread = std::this_thread::get_id();
        }));
    // Start gives false here whether the first run is still going or has ended by now, and the
    // first run's 40 results must come out untouched.
    EXPECT_FALSE(run.Start(CString(), d, UnpackPlan{}, dir.path(), options, nullptr, nullptr))
        << "one run per object";
    const BackgroundUnpack::Outcome outcome = run.Wait();
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.sheetRead) << outcome.sheetError;
    ASSERT_EQ(outcome.results.size(), 40u);
    EXPECT_EQ(finished, 1);
    // Both callbacks must stay off the calling thread. They are not compared with each other, as
    // with two threads a progress call may come from either.
    EXPECT_NE(finishedThread, std::this_thread::get_id());
    EXPECT_NE(progressThread, std::this_thread::get_id());
    ASSERT_EQ(calls.size(), 40u);
    // The count goes up by one per call, from 1 to 40 without gaps or swaps, even though two
    // threads write the files.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], i + 1);
    // The same plan written directly on this thread's call, into a folder of its own, gives the
    // files to compare with.
    const auto direct = WriteUnpack(sheet, d, PlanUnpack(d, options), dir.path() / "direct", options);
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(outcome.results[i].kind, UnpackResult::Written);
        EXPECT_EQ(ReadAll(dir.path() / "out" / outcome.results[i].path),
                  ReadAll(dir.path() / "direct" / direct[i].path))
            << i;
    }
}

TEST(BackgroundUnpack, CancelStopsAfterTheSpritesInHandAndLeavesNoPartialFile)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WritePng(PatternSheet(96, 96), dir.path() / "sheet.png"));
    // 144 frames fill the 96 x 96 sheet exactly, 12 rows of 12, and leave many sprites to cancel
    // after the tenth.
    const Descriptor d = Frames(144);
    UnpackOptions options;
    options.threads = 2;

    // The run waits in its progress call until the cancel is asked for from here,
    // as a person's Cancel button would ask while a sprite is in hand.
    std::mutex mutex;
    // One condition variable serves both directions: held tells the test that the run has stopped,
    // released tells the run to go on.
    std::condition_variable changed;
    bool held = false, released = false;
    size_t calls = 0;
    BackgroundUnpack run;
    ASSERT_TRUE(run.Start(
        ToCString(dir.path() / "sheet.png"), d, PlanUnpack(d, options), dir.path() / "out", options,
        [&](size_t done, size_t) {
            std::unique_lock<std::mutex> lock(mutex);
            // Counted before the early return, so that calls made after the cancel are included in
            // the comparison with the files written.
            ++calls;
            if (done != 10) return;
            held = true;
            changed.notify_all();
            // Waiting gives up the mutex, which the test needs to get in. The time limit lets a
            // failing test end instead of hanging.
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        },
        nullptr));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is looked at before sleeping, so a notice sent before the test got here is
        // not lost.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return held; }));
        EXPECT_FALSE(run.CancelAsked());
        // Cancel must only ask and return. If it waited for the run it would be stuck, because the
        // progress call cannot return until released is set below.
        run.Cancel();
        EXPECT_TRUE(run.CancelAsked());
        // Set after the cancel, so the held thread finds the request already made when its
        // progress call returns.
        released = true;
        changed.notify_all();
    }
    const BackgroundUnpack::Outcome outcome = run.Wait();
    ASSERT_TRUE(outcome.sheetRead);
    size_t written = 0;
    std::set<std::string> expected;
    // Sprites that were not reached still have a result, marked Cancelled; none may be marked
    // Failed or Skipped.
    for (const UnpackResult& r : outcome.results) {
        if (r.kind == UnpackResult::Written) {
            ++written;
            expected.insert(r.path);
        } else {
            EXPECT_EQ(r.kind, UnpackResult::Cancelled) << r.name;
        }
    }
    EXPECT_GE(written, 10u);
    EXPECT_LE(written, 11u) << "one more at most: the other thread's sprite in hand";
    // Each written file gets exactly one progress call, also the one finished after the cancel.
    EXPECT_EQ(written, calls);
    EXPECT_EQ(Files(dir.path() / "out"), expected) << "every file whole, no temporary file left";
}

TEST(BackgroundUnpack, ASheetThatCannotBeReadWritesNothing)
{
    TempDir dir;
    const fs::path broken = dir.Write("broken.png", "not a picture");
    const Descriptor d = Frames(3);
    // Two ways to fail: a file that is there but holds no picture, and no file at all.
    for (const fs::path& sheet : {broken, dir.path() / "missing.png"}) {
        SCOPED_TRACE(sheet.u8string());
        bool finished = false;
        BackgroundUnpack run;
        ASSERT_TRUE(run.Start(ToCString(sheet), d, PlanUnpack(d, UnpackOptions{}), dir.path() / "out",
                              UnpackOptions{}, nullptr, [&] { finished = true; }));
        const BackgroundUnpack::Outcome outcome = run.Wait();
        // The finish callback comes after a failed read as well, so a caller that waits for it is
        // not left waiting.
        EXPECT_TRUE(finished);
        EXPECT_FALSE(outcome.sheetRead);
        EXPECT_FALSE(outcome.sheetError.empty());
        // An unread sheet is told by sheetRead and sheetError alone; the sprites are not listed as
        // failed one by one.
        EXPECT_TRUE(outcome.results.empty());
        // The sheet is read before the output folder is made, so a failed read leaves no empty
        // folder.
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
}

TEST(BackgroundUnpack, EndingTheObjectCancelsARunStillGoing)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WritePng(PatternSheet(96, 96), dir.path() / "sheet.png"));
    const Descriptor d = Frames(144);
    // Declared outside the inner block because the progress callback refers to it until the run's
    // destructor has finished.
    std::atomic<size_t> calls{0};
    {
        BackgroundUnpack run;
        UnpackOptions options;
        // With a single thread, the sleep in the first progress call holds up all the other
        // sprites.
        options.threads = 1;
        ASSERT_TRUE(run.Start(
            ToCString(dir.path() / "sheet.png"), d, PlanUnpack(d, options), dir.path() / "out", options,
            [&](size_t, size_t) {
                // The 200 ms sleep is longer than the 50 ms the test waits below, so the
                // destructor's cancel normally arrives while this call still sleeps.
                if (++calls == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            },
            nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }  // the destructor cancels while the first file's progress call sleeps, then waits
    EXPECT_LT(calls.load(), 144u);
    // One file per progress call, so the cancelled run has left no partial or temporary file
    // behind.
    EXPECT_EQ(Files(dir.path() / "out").size(), calls.load());
}

}  // namespace
