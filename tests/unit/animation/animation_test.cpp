// A sequence's frames on one canvas, and sequences written as animated PNGs and
// read back frame by frame: each frame the image unpacking writes, each delay as
// stated; names, clashes and files that exist.
#include "model/animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/apng.h"
#include "export/cutframe.h"
#include "model/animexport.h"
#include "tests/support/apngread.h"
#include "tests/support/images.h"
#include "tests/support/records.h"

namespace {

namespace fs = std::filesystem;

// Takes the sprite by value and returns the changed copy, so a MakeSprite call can be wrapped in
// place. w and h stay the size of the trimmed piece: 5 x 4 at (3, 2) in a 9 x 7 source leaves a
// transparent border on all four sides.
Sprite Trimmed(Sprite s, int sourceW, int sourceH, int left, int top)
{
    s.trim = SpriteTrim{sourceW, sourceH, left, top};
    return s;
}

// The expected image, cut straight from the sheet by CutFrame. With this option a trimmed sprite
// comes back at its source size, which the canvas tests below rely on. A failed cut is recorded
// but doesn't stop the test.
Image Cut(const Image& sheet, const Sprite& sprite)
{
    Image out;
    std::string error;
    EXPECT_TRUE(CutFrame(sheet, sprite, CutOptions{true}, out, error)) << error;
    return out;
}

bool SameImage(const Image& a, const Image& b)
{
    // The sizes must be compared as well as the bytes: a 3 x 2 and a 2 x 3 image hold equally many
    // bytes.
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Pixel (x, y) of image as 0xAABBGGRR (memory order r, g, b, a).
uint32_t Pixel(const Image& image, int x, int y)
{
    uint32_t v;
    // Copying the bytes avoids reading a uint32_t through a uint8_t pointer. The stated value
    // order holds on a little-endian machine. x and y aren't checked here, so callers must stay
    // inside the image.
    std::memcpy(&v, image.Row(y) + size_t(x) * 4, 4);
    return v;
}

// play may repeat entries of frames and sets the number of steps. The tests here always pass
// frames as 0, 1, 2 and so on, so a number in play is both a position in frames and a sprite
// index.
Sequence SequenceOver(std::vector<size_t> frames, std::vector<size_t> play)
{
    Sequence s;
    s.name = "hero/run";
    s.frames = std::move(frames);
    s.play = std::move(play);
    return s;
}

// A file that can't be opened gives an empty vector, not an error. Binary mode keeps Windows from
// translating line ends inside the PNG data.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty folder for one test, deleted with its contents when the object goes out of scope.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        // The counter separates folders within one run, but a later run can arrive at the same
        // name. The test's name is part of the path, so the object must be created while a test is
        // running: outside one, current_test_info() is null.
        m_path = fs::temp_directory_path() /
                 ("lumbrack-anim-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(++counter) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an interrupted run must go first, or an export without overwriting would
        // skip them and report Skipped where the test expects Written.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing, since an exception leaving
        // a destructor would end the whole test program.
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(Animation, FramesOfOneSourceSizeAreTheUnpackedImages)
{
    // Plain, rotated, trimmed, and rotated and trimmed frames of one 9 x 7 source.
    const Image sheet = PatternSheet(64, 32);
    // w and h are upright sizes, so the rotated run_2 covers 7 x 9 pixels of the sheet and run_4
    // covers 3 x 6. The rectangles don't overlap, so a frame cut from a neighbour's place would
    // differ.
    const std::vector<Sprite> sprites = {
        MakeSprite("run_1", 0, 0, 9, 7),
        MakeSprite("run_2", 10, 0, 9, 7, true),
        Trimmed(MakeSprite("run_3", 20, 0, 5, 4), 9, 7, 3, 2),
        Trimmed(MakeSprite("run_4", 30, 0, 6, 3, true), 9, 7, 0, 4),
    };
    Animation a;
    std::string error;
    ASSERT_TRUE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1, 2, 3}, {0, 1, 2, 3}), a, error)) << error;
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.height, 7);
    ASSERT_EQ(a.frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameImage(a.frames[i], Cut(sheet, sprites[i]))) << i;
    EXPECT_EQ(a.names, (std::vector<std::string>{"run_1", "run_2", "run_3", "run_4"}));
}

TEST(Animation, SmallerFramesAreCentredRoundingDown)
{
    const Image sheet = PatternSheet(64, 32);
    // A trimmed sprite counts with its source size: a_2 takes part as 7 x 3, not 2 x 2. It sets
    // the canvas width and a_3 the height, so no single frame fills the canvas.
    const std::vector<Sprite> sprites = {
        MakeSprite("a_1", 0, 0, 4, 4),                            // 4 x 4
        Trimmed(MakeSprite("a_2", 10, 0, 2, 2), 7, 3, 1, 1),       // source 7 x 3
        MakeSprite("a_3", 20, 0, 6, 5),                            // 6 x 5
    };
    Animation a;
    std::string error;
    ASSERT_TRUE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1, 2}, {0, 1, 2}), a, error)) << error;
    // The largest width (7) by the largest height (5).
    ASSERT_EQ(a.width, 7);
    ASSERT_EQ(a.height, 5);
    // For a_1, (7 - 4) / 2 = 1.5 gives 1 and (5 - 4) / 2 = 0.5 gives 0; for a_3, (7 - 6) / 2 also
    // gives 0.
    const struct {
        size_t frame;
        int left, top;  // (7 - w) / 2, (5 - h) / 2 rounded down
    } placed[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.frame);
        const Image cut = Cut(sheet, sprites[p.frame]);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int u = x - p.left, v = y - p.top;
                // u and v go negative left of and above the frame (a_1 at x = 0 gives u = -1), so
                // this must be settled before Pixel reads the cut.
                const bool inside = u >= 0 && v >= 0 && u < cut.width && v < cut.height;
                // Outside the frame all four bytes must be zero. Pattern pixels have an alpha of
                // at least 0x80, so a stray one can't pass for an empty one.
                EXPECT_EQ(Pixel(a.frames[p.frame], x, y), inside ? Pixel(cut, u, v) : 0u) << x << "," << y;
            }
        }
    }
}

TEST(Animation, StepsLastTheirStatedDurationsOrOneFrameOfTheRate)
{
    const Image sheet = PatternSheet(32, 8);
    std::vector<Sprite> sprites = {MakeSprite("a_1", 0, 0, 4, 4), MakeSprite("a_2", 4, 0, 4, 4),
                                   MakeSprite("a_3", 8, 0, 4, 4)};
    // a_2 is left without a duration and falls back to the rate, while the 0 given to a_3 counts
    // as stated and stays 0.
    sprites[0].durationMs = 100;
    sprites[2].durationMs = 0;
    Animation a;
    std::string error;
    ASSERT_TRUE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1, 2}, {0, 1, 2, 1}), a, error)) << error;
    ASSERT_EQ(a.Steps(), 4u);
    EXPECT_DOUBLE_EQ(a.StepMs(0), 100.0);
    EXPECT_DOUBLE_EQ(a.StepMs(1), 1000.0 / 12);
    EXPECT_DOUBLE_EQ(a.StepMs(1, 25), 40.0);
    EXPECT_DOUBLE_EQ(a.StepMs(2), 0.0);
    // Four steps come from three images, the last step pointing at image 1 again. An unstated
    // duration is written as the fraction 1/12 s, which whole milliseconds couldn't express
    // (83.33...).
    const std::vector<ApngFrame> frames = ApngFramesOf(a, 12);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].image, 0u);
    EXPECT_EQ(frames[0].delay, (ApngDelay{100, 1000}));
    EXPECT_EQ(frames[1].delay, (ApngDelay{1, 12}));
    EXPECT_EQ(frames[2].delay, (ApngDelay{0, 1000}));
    EXPECT_EQ(frames[3].image, 1u);
}

TEST(Animation, AFrameThatCannotBeMadeIsNamed)
{
    const Image sheet = PatternSheet(16, 16);
    std::vector<Sprite> sprites = {MakeSprite("a_1", 0, 0, 4, 4), MakeSprite("a_2", 0, 0, 0, 4)};
    Animation a;
    std::string error;
    EXPECT_FALSE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1}, {0, 1}), a, error));
    EXPECT_NE(error.find("\"a_2\""), std::string::npos) << error;
    // The rectangle is made valid again, so that the page is the only thing left to fail: one
    // sheet is passed, and page 1 would be the second.
    sprites[1] = MakeSprite("a_2", 4, 0, 4, 4);
    sprites[1].page = 1;
    EXPECT_FALSE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1}, {0, 1}), a, error));
    EXPECT_NE(error.find("not loaded"), std::string::npos) << error;
}

// APNG stores a delay as two 16-bit numbers. Up to 65535 ms it is kept in thousandths; above that
// it is rounded to whole seconds (65.536 s gives 66) and capped at 65535 s. Negative times become
// 0, and a rate of 0 counts as 1 fps.
TEST(Apng, DelaysFromMillisecondsAndRates)
{
    EXPECT_EQ(DelayOfMs(100), (ApngDelay{100, 1000}));
    EXPECT_EQ(DelayOfMs(65535), (ApngDelay{65535, 1000}));
    EXPECT_EQ(DelayOfMs(65536), (ApngDelay{66, 1}));
    EXPECT_EQ(DelayOfMs(-5), (ApngDelay{0, 1000}));
    EXPECT_EQ(DelayOfMs(1LL << 40), (ApngDelay{65535, 1}));
    EXPECT_EQ(DelayOfFps(12), (ApngDelay{1, 12}));
    EXPECT_EQ(DelayOfFps(0), (ApngDelay{1, 1}));
}

TEST(Apng, WrittenAndReadBackFrameByFrame)
{
    // Four distinct frames with transparency, played there and back (a frame shown
    // twice is stored twice, its data the same).
    const Image sheet = PatternSheet(80, 20);
    std::vector<Sprite> sprites;
    for (int i = 0; i < 4; ++i) {
        // Each piece fits the 11 x 9 source: left + width is (5 - i) + (6 + i) = 11, and top +
        // height is (4 - i) + 5, at most 9. Odd frames are rotated.
        sprites.push_back(Trimmed(MakeSprite("f_" + std::to_string(i), i * 12, 0, 6 + i, 5, i % 2 == 1),
                                  11, 9, 5 - i, 4 - i));
        sprites.back().durationMs = 40 * (i + 1);
    }
    // A negative duration counts as not stated, so this frame takes the rate passed to
    // EncodeAnimation: 1/20 s instead of 160 ms.
    sprites[3].durationMs = -1;
    Animation a;
    std::string error;
    ASSERT_TRUE(MakeAnimation({&sheet}, sprites, SequenceOver({0, 1, 2, 3}, PlayOrder(4, FrameTag::PingPong)), a,
                              error))
        << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeAnimation(a, 20, bytes, error)) << error;

    apngread::Animation read;
    ASSERT_TRUE(apngread::Read(bytes, read, error)) << error;
    EXPECT_TRUE(read.animated);
    EXPECT_EQ(read.width, 11u);
    EXPECT_EQ(read.height, 9u);
    EXPECT_EQ(read.numPlays, 0u);
    // There and back without repeating either end: the way back stops at 1 because the loop starts
    // again at 0. In APNG, zero plays means looping without end.
    const std::vector<size_t> order = {0, 1, 2, 3, 2, 1};
    ASSERT_EQ(read.frames.size(), order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        const apngread::Frame& f = read.frames[k];
        EXPECT_TRUE(SameImage(f.image, Cut(sheet, sprites[order[k]])));
        EXPECT_EQ(f.x, 0u);
        EXPECT_EQ(f.y, 0u);
        EXPECT_EQ(f.width, 11u);
        EXPECT_EQ(f.height, 9u);
        EXPECT_EQ(f.dispose, 0);  // NONE
        EXPECT_EQ(f.blend, 0);    // SOURCE
        if (order[k] == 3) {
            EXPECT_EQ(f.delayNum, 1);
            EXPECT_EQ(f.delayDen, 20);
        } else {
            EXPECT_EQ(f.delayNum, 40 * (order[k] + 1));
            EXPECT_EQ(f.delayDen, 1000);
        }
    }
    // A reader that knows no APNG shows the first frame.
    Image plain;
    ASSERT_TRUE(DecodePngBytes(bytes.data(), bytes.size(), plain, error)) << error;
    EXPECT_TRUE(SameImage(plain, a.frames[0]));
}

TEST(Apng, OneFrameAndBadInput)
{
    const Image one = PatternSheet(3, 2);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeApng({one}, {ApngFrame{0, DelayOfMs(100)}}, bytes, error)) << error;
    apngread::Animation read;
    ASSERT_TRUE(apngread::Read(bytes, read, error)) << error;
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_TRUE(SameImage(read.frames[0].image, one));

    EXPECT_FALSE(EncodeApng({one}, {}, bytes, error));
    // 3 x 2 and 2 x 3 have the same pixel count, so only a comparison of width and height can tell
    // them apart.
    EXPECT_FALSE(EncodeApng({one, PatternSheet(2, 3)}, {ApngFrame{0, {}}, ApngFrame{1, {}}}, bytes, error));
    EXPECT_NE(error.find("size"), std::string::npos);
    EXPECT_FALSE(EncodeApng({one}, {ApngFrame{1, {}}}, bytes, error));
}

// A sheet with two name sequences, a sequence whose name clashes with the first,
// and a frame of no sequence.
Descriptor SheetDescriptor()
{
    Descriptor d;
    // The number and the separator before it drop out of a sequence's name: hero/run_01.png
    // belongs to hero/run, HERO/RUN1.png to HERO/RUN. The first three sprites are the frames of
    // hero/run in order, which lets the export test compare frame k with sprite k.
    d.sprites = {MakeSprite("hero/run_01.png", 0, 0, 6, 6), MakeSprite("hero/run_02.png", 6, 0, 6, 6),
                 MakeSprite("hero/run_03.png", 12, 0, 6, 6, true), MakeSprite("jump.png", 18, 0, 6, 6),
                 MakeSprite("fx/spark-1.png", 24, 0, 4, 4), MakeSprite("fx/spark-2.png", 28, 0, 4, 4),
                 MakeSprite("HERO/RUN1.png", 0, 6, 6, 6), MakeSprite("HERO/RUN2.png", 6, 6, 6, 6)};
    return d;
}

TEST(AnimExport, OneFilePerSequenceNamedAfterIt)
{
    const Image sheet = PatternSheet(40, 16);
    const Descriptor d = SheetDescriptor();
    TempFolder out;
    AnimOptions options;
    const AnimPlan plan = PlanAnimations(d, options);
    const std::vector<UnpackResult> results = WriteAnimations({&sheet}, d, plan, out.Path(), options);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].kind, UnpackResult::Written);
    EXPECT_EQ(results[0].path, "hero/run.png");
    EXPECT_EQ(results[1].kind, UnpackResult::Written);
    EXPECT_EQ(results[1].path, "fx/spark.png");
    // Same file as "hero/run" on a system that ignores letter case: refused, named.
    EXPECT_EQ(results[2].kind, UnpackResult::Refused);
    EXPECT_EQ(results[2].name, "HERO/RUN");
    EXPECT_NE(results[2].reason.find("hero/run"), std::string::npos) << results[2].reason;

    std::string error;
    apngread::Animation run;
    ASSERT_TRUE(apngread::Read(ReadFile(out.Path() / "hero" / "run.png"), run, error)) << error;
    ASSERT_EQ(run.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameImage(run.frames[k].image, Cut(sheet, d.sprites[k]))) << k;
        // No sprite states a duration, so every frame gets the default rate of 12 fps.
        EXPECT_EQ(run.frames[k].delayNum, 1);
        EXPECT_EQ(run.frames[k].delayDen, 12);
    }
    EXPECT_TRUE(fs::exists(out.Path() / "fx" / "spark.png"));
    EXPECT_FALSE(fs::exists(out.Path() / "jump.png"));

    // Again: the files exist and are skipped; with overwriting, written at 30 fps.
    const std::vector<UnpackResult> again = WriteAnimations({&sheet}, d, PlanAnimations(d, options), out.Path(), options);
    EXPECT_EQ(again[0].kind, UnpackResult::Skipped);
    options.overwrite = true;
    options.fps = 30;
    const std::vector<UnpackResult> forced =
        WriteAnimations({&sheet}, d, PlanAnimations(d, options), out.Path(), options);
    EXPECT_EQ(forced[0].kind, UnpackResult::Written);
    ASSERT_TRUE(apngread::Read(ReadFile(out.Path() / "hero" / "run.png"), run, error)) << error;
    // The first file had 12 here, so 30 proves that the file was really replaced and not just
    // reported as written.
    EXPECT_EQ(run.frames[0].delayDen, 30);
}

TEST(AnimExport, OnlyNamedSequencesAndNamesThatMatchNone)
{
    const Image sheet = PatternSheet(40, 16);
    const Descriptor d = SheetDescriptor();
    TempFolder out;
    AnimOptions options;
    // A name that matches no sequence still gets a result of its own, Refused, so the caller can
    // report it. Sequences left out get neither a result nor a folder.
    options.only = {"fx/spark", "nothing"};
    const std::vector<UnpackResult> results =
        WriteAnimations({&sheet}, d, PlanAnimations(d, options), out.Path(), options);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].name, "fx/spark");
    EXPECT_EQ(results[0].kind, UnpackResult::Written);
    EXPECT_EQ(results[1].name, "nothing");
    EXPECT_EQ(results[1].kind, UnpackResult::Refused);
    EXPECT_FALSE(fs::exists(out.Path() / "hero"));
}

TEST(AnimExport, TheProposedFileName)
{
    EXPECT_EQ(AnimationFileName("hero/run"), "run.png");
    EXPECT_EQ(AnimationFileName("idle"), "idle.png");
    // Only the part after the last slash is kept, and a dot in it doesn't start an extension, so
    // ".left" survives. A name that is empty or climbs out with ".." yields an empty string.
    EXPECT_EQ(AnimationFileName("run.left"), "run.left.png");
    EXPECT_EQ(AnimationFileName(""), "");
    EXPECT_EQ(AnimationFileName("../x"), "");
}

}  // namespace
