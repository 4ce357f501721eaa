// Writing a sequence as one animated PNG against writing its frames as separate
// PNG files, in the same run.
//
// A 2048 x 256 sheet holds a 16-frame sequence of 128 x 128 frames with
// transparency and soft edges (every second frame rotated, every third trimmed),
// decoded once. BM_AnimUnpack does what lumbrack-unpack --anim does after the
// decode: plans the file, cuts the 16 frames onto their canvas, encodes each with
// the project's encoder, moves their image data into one APNG and writes it (a
// temporary file, then a rename). BM_FrameUnpack does what lumbrack-unpack does
// for the same 16 frames on one thread: cut, encode, one file each. The program
// ends with the ratio (goal: APNG <= 1.3 x frames).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "codec/png.h"
#include "export/unpack.h"
#include "model/animexport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 16;
constexpr int kSide = 128;

struct Setup {
    fs::path dir;
    Image sheet;
    Descriptor descriptor;

    Setup()
    {
        std::random_device random;
        dir = fs::temp_directory_path() / ("lumbrack-apng-bench-" + std::to_string(random()));
        fs::create_directories(dir);
        sheet.width = kFrames * kSide;
        sheet.height = 2 * kSide;
        sheet.rgba.assign(size_t(sheet.width) * sheet.height * 4, 0);
        for (int i = 0; i < kFrames; ++i) {
            Sprite s;
            s.name = "hero/run_" + std::to_string(i + 1) + ".png";
            s.x = i * kSide;
            s.y = 0;
            s.w = s.h = kSide;
            s.rotated = i % 2 == 1;
            if (i % 3 == 0) {
                s.w = s.h = kSide - 16;
                s.trim = SpriteTrim{kSide, kSide, 8, 8};
            }
            // A disc that moves from frame to frame, soft at its edge, over noise.
            const double cx = 30 + i * 4, cy = 64;
            for (int y = 0; y < s.SheetHeight(); ++y) {
                for (int x = 0; x < s.SheetWidth(); ++x) {
                    uint8_t* p = sheet.Row(s.y + y) + size_t(s.x + x) * 4;
                    const double d = std::hypot(x - cx, y - cy);
                    const double a = std::max(0.0, std::min(1.0, (40 - d) / 3));
                    p[0] = uint8_t(x * 2 + i);
                    p[1] = uint8_t(y * 2);
                    p[2] = uint8_t((x ^ y) & 0xFF);
                    p[3] = uint8_t(a * 255);
                }
            }
            descriptor.sprites.push_back(s);
        }
    }
    ~Setup()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void BM_AnimUnpack(benchmark::State& state)
{
    Setup& s = TheSetup();
    AnimOptions options;
    options.overwrite = true;
    const fs::path out = s.dir / "anim";
    for (auto _ : state) {
        const auto results = WriteAnimations({&s.sheet}, s.descriptor, PlanAnimations(s.descriptor, options), out,
                                             options);
        if (results.size() != 1 || results[0].kind != UnpackResult::Written) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_AnimUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);

void BM_FrameUnpack(benchmark::State& state)
{
    Setup& s = TheSetup();
    UnpackOptions options;
    options.overwrite = true;
    options.threads = 1;
    const fs::path out = s.dir / "frames";
    for (auto _ : state) {
        const auto results =
            WriteUnpack(s.sheet, s.descriptor, PlanUnpack(s.descriptor, options), out, options);
        for (const UnpackResult& r : results)
            if (r.kind != UnpackResult::Written) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_FrameUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;  // ms, the least of the repetitions
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            const double ms = run.GetAdjustedRealTime();
            if (!best.count(name) || ms < best[name]) best[name] = ms;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.best.count("BM_AnimUnpack") && reporter.best.count("BM_FrameUnpack")) {
        const double anim = reporter.best["BM_AnimUnpack"], frames = reporter.best["BM_FrameUnpack"];
        std::printf("%d frames of %d x %d: one APNG %.2f ms, %d PNG files %.2f ms: APNG / frames = %.3f "
                    "(goal <= 1.3)\n",
                    kFrames, kSide, kSide, anim, kFrames, frames, anim / frames);
    }
    benchmark::Shutdown();
    return 0;
}
