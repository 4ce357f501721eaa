// lumbrack-unpack --anim run as a separate program: the sample sheet's sequences
// written as animated PNGs, each frame equal to the file lumbrack-unpack writes
// for it, at 12 frames a second or --fps; clashing names refused and named; usage.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "codec/png.h"
#include "tests/support/apngread.h"
#include "tests/support/fixture.h"
#include "tests/unit/core/testfiles.h"
#include "tests/unit/tools/process.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

fs::path Unpacker()
{
#ifdef _WIN32
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-unpack.exe");
#else
    return testfiles::HostPath(std::string(LUMBRACK_BINARY_DIR) + "/bin/lumbrack-unpack");
#endif
}

fs::path Example(const std::string& name)
{
    return testfiles::HostPath(std::string(LUMBRACK_SOURCE_DIR) + "/examples/" + name);
}

std::set<std::string> Files(const fs::path& root)
{
    std::set<std::string> files;
    // Folders are left out and paths are relative with forward slashes, so one expected set serves
    // every platform. An empty folder left behind would not show up here.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).generic_u8string());
    return files;
}

std::vector<uint8_t> Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

apngread::Animation ReadAnimation(const fs::path& file)
{
    apngread::Animation a;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a void
    // function. After a failure the caller still gets an Animation, which is why the tests assert
    // the number of frames before they index into them.
    EXPECT_TRUE(apngread::Read(Bytes(file), a, error)) << file << ": " << error;
    return a;
}

Image Decoded(const fs::path& file)
{
    Image image;
    std::string error;
    EXPECT_TRUE(DecodePng(testfiles::ToCString(file), image, error)) << file << ": " << error;
    return image;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(UnpackAnim, TheSampleSheetsSequencesEachFrameTheUnpackedFrame)
{
    PngSession session;
    TempDir dir;
    fs::copy_file(RequireFixture(Example("sample.png")), dir.path() / "sample.png");
    fs::copy_file(RequireFixture(Example("sample.plist")), dir.path() / "sample.plist");
    const fs::path anims = dir.path() / "anims", frames = dir.path() / "frames";

    // The animations and the single frames go into two separate folders. The second run, without
    // --anim, supplies the reference images for the first.
    ProcessResult r = RunProcess(Unpacker(), {"--anim", dir.path() / "sample.png", anims});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "7 of 7 files written to ")) << r.err;
    EXPECT_EQ(Files(anims), (std::set<std::string>{"hero/run.png", "hero/idle.png", "hero/attack.png",
                                                   "fx/spark.png", "fx/smoke.png", u8"敌人/蝙蝠.png",
                                                   u8"敌人/骷髅.png"}));
    r = RunProcess(Unpacker(), {dir.path() / "sample.png", frames});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The run cycle: four frames of one size, each exactly the unpacked file's image.
    const apngread::Animation run = ReadAnimation(anims / "hero" / "run.png");
    // In an animated PNG a play count of 0 means that it loops without end.
    EXPECT_EQ(run.numPlays, 0u);
    // Fatal, since the loop below indexes four frames.
    ASSERT_EQ(run.frames.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // File numbers start at 1 and k at 0: frame 0 is compared with run_01.png and frame 3 with
        // run_04.png.
        const Image want = Decoded(frames / "hero" / ("run_0" + std::to_string(k + 1) + ".png"));
        EXPECT_EQ(run.frames[k].image.width, want.width);
        EXPECT_EQ(run.frames[k].image.height, want.height);
        EXPECT_TRUE(run.frames[k].image.rgba == want.rgba);
        // The delay is a fraction of a second: 1/12 is the default of 12 frames a second, as no
        // --fps was given.
        EXPECT_EQ(run.frames[k].delayNum, 1);
        EXPECT_EQ(run.frames[k].delayDen, 12);
    }
    // Frames of two sizes: the larger canvas, the smaller frame centred on it.
    const apngread::Animation attack = ReadAnimation(anims / "hero" / "attack.png");
    ASSERT_EQ(attack.frames.size(), 2u);
    EXPECT_EQ(attack.width, 104u);
    const Image small = Decoded(frames / "hero" / "attack_01.png");
    // The offset used below rests on this width: (104 - 96) / 2 leaves 4 pixels on the left, and
    // at 4 bytes a pixel that is the 4 * 4 bytes added to the row pointer. Rows are compared at
    // the same y, so the frame has no vertical offset.
    ASSERT_EQ(small.width, 96);
    const Image& placed = attack.frames[0].image;
    for (int y = 0; y < small.height; ++y)
        ASSERT_TRUE(std::equal(small.Row(y), small.Row(y) + small.Stride(), placed.Row(y) + 4 * 4)) << y;

    // Again: skipped, named; --force --fps 24 writes them at 24 frames a second.
    r = RunProcess(Unpacker(), {"--anim", dir.path() / "sample.png", anims});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "skipped \"hero/run\" -> hero/run.png: The file exists already.")) << r.err;
    // --only takes the name of the sequence here, without a frame number or extension, and so
    // narrows the count to 1 of 1.
    r = RunProcess(Unpacker(), {"--anim", "--force", "--fps", "24", "--only", "hero/run", dir.path() / "sample.png",
                                anims});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "1 of 1 files written to ")) << r.err;
    EXPECT_EQ(ReadAnimation(anims / "hero" / "run.png").frames[0].delayDen, 24);
}

// A 16 x 8 sheet and a JSON hash descriptor of 4 x 4 frames with the given names.
void WriteSheet(const TempDir& dir, const std::vector<std::string>& names)
{
    Image sheet;
    // Frame i lies at x = 4 * i, so 16 pixels hold four names at x = 0, 4, 8 and 12. A fifth frame
    // would lie outside the sheet.
    sheet.width = 16;
    sheet.height = 8;
    sheet.rgba.assign(16 * 8 * 4, 0xFF);
    std::string error;
    // A failure here returns from WriteSheet only; the calling test goes on and fails later, when
    // the tool has no sheet to read.
    ASSERT_TRUE(EncodePng(sheet, testfiles::ToCString(dir.path() / "s.png"), error)) << error;
    std::string json = "{\"frames\": {";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string x = std::to_string(i * 4);
        // The comma goes in front of each entry but the first, which keeps the JSON valid for any
        // number of names. Names are inserted without escaping, so they must hold no quote or
        // backslash.
        json += (i ? ", \"" : "\"") + names[i] + "\": {\"frame\": {\"x\": " + x +
                ", \"y\": 0, \"w\": 4, \"h\": 4}, \"rotated\": false, \"trimmed\": false, "
                "\"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}, "
                "\"sourceSize\": {\"w\": 4, \"h\": 4}}";
    }
    dir.Write("s.json", json + "}, \"meta\": {\"image\": \"s.png\"}}");
}

TEST(UnpackAnim, AClashingNameIsRefusedAndNamed)
{
    PngSession session;
    TempDir dir;
    // With the frame numbers taken off, both pairs give a sequence called "a", and both would be
    // written to a.png. One is written and the other refused.
    WriteSheet(dir, {"a_1.png", "a_2.png", "a-1.png", "a-2.png"});
    const ProcessResult r = RunProcess(Unpacker(), {"--anim", dir.path() / "s.png", dir.path() / "out"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, "refused \"a\": ")) << r.err;
    // The refused sequence is not part of the total, hence 1 of 1 and not 1 of 2, while the exit
    // code still tells of the refusal.
    EXPECT_TRUE(Contains(r.err, "1 of 1 files written to ")) << r.err;
    EXPECT_EQ(Files(dir.path() / "out"), (std::set<std::string>{"a.png"}));
}

TEST(UnpackAnim, Usage)
{
    TempDir dir;
    WriteSheet(dir, {"a_1.png", "a_2.png"});
    const fs::path sheet = dir.path() / "s.png";
    // Each case pairs a command line with a part of the message it must give. The --fps cases
    // cover a number out of range, a word, and an option at the very end with no value after it.
    const struct {
        std::vector<fs::path> args;
        std::string err;
    } cases[] = {
        {{"--anim", "--fps", "0", sheet}, "--fps needs a number"},
        {{"--anim", "--fps", "twelve", sheet}, "--fps needs a number"},
        {{"--anim", sheet, "--fps"}, "--fps needs a number"},
        {{"--anim", "--no-untrim", sheet}, "--no-untrim and --aliases do not apply"},
        {{"--anim", "--aliases", sheet}, "--no-untrim and --aliases do not apply"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = RunProcess(Unpacker(), c.args);
        // Exit code 2 stands for a wrong command line, apart from the 1 that the tests above
        // expect for skipped or refused names.
        EXPECT_EQ(r.exitCode, 2) << c.err;
        EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
    }
    // None of the rejected command lines may have created an output folder named after s.png.
    EXPECT_FALSE(fs::exists(dir.path() / "s"));
    const ProcessResult help = RunProcess(Unpacker(), {"--help"});
    // Help that was asked for goes to standard output, not to standard error.
    EXPECT_TRUE(Contains(help.out, "--anim")) << help.out;
}

}  // namespace
