// Unpacking a whole sheet against the codec work it cannot avoid.
//
// A 4096 x 4096 sheet holds 1,024 sprites in 128 x 128 cells (every second one
// rotated, every third trimmed, in 16 folders), written once as sheet.png with
// its JSON descriptor in a temporary folder. BM_Unpack does what lumbrack-unpack
// does: reads the descriptor, decodes the sheet file, plans the outputs and
// writes every sprite into a new folder (cut, encode, temporary file, rename) on
// all cores; BM_UnpackOneThread the same on one thread. BM_DecodeEncode decodes
// the sheet's PNG from memory and encodes the same 1,024 output images from
// memory, with the same encoder and settings, on one thread. The program ends
// with the ratios of unpacking to decode + encode (wall time: the work is spread
// over threads and waits on the file system).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/readbench.h"
#include "codec/png.h"
#include "export/cutframe.h"
#include "export/unpack.h"
#include "framework/core/utf8.h"
#include "descriptor/descriptor.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSheetSide = 4096;
constexpr int kCell = 128;

CString PathText(const fs::path& path)
{
    return FromUtf8(path.u8string());
}

struct Sheet {
    fs::path dir;
    std::vector<uint8_t> png;
    Descriptor descriptor;
    std::vector<Image> outputs;  // every sprite as unpacking writes it

    Sheet()
    {
        std::random_device random;
        dir = fs::temp_directory_path() / ("lumbrack-unpack-bench-" + std::to_string(random()));
        fs::create_directories(dir);

        Image pixels;
        pixels.width = pixels.height = kSheetSide;
        pixels.rgba.assign(size_t(kSheetSide) * kSheetSide * 4, 0);
        std::string json = "{\"frames\": {";
        const int cells = kSheetSide / kCell;
        for (int i = 0; i < cells * cells; ++i) {
            Sprite s;
            s.name = "group_" + std::to_string(i % 16) + "/frame_" + std::to_string(i) + ".png";
            s.x = (i % cells) * kCell;
            s.y = (i / cells) * kCell;
            s.w = 120 - i % 9;
            s.h = 100 + i % 11;
            s.rotated = i % 2 == 1;
            if (i % 3 == 0) s.trim = SpriteTrim{s.w + 20, s.h + 30, 10, 15};
            for (int y = s.y; y < s.y + s.SheetHeight(); ++y) {
                for (int x = s.x; x < s.x + s.SheetWidth(); ++x) {
                    uint8_t* p = pixels.Row(y) + size_t(x) * 4;
                    const int dx = x - s.x, dy = y - s.y;
                    p[0] = uint8_t(dx * 2 + i);
                    p[1] = uint8_t(dy * 2);
                    p[2] = uint8_t((dx + dy + i * 7) / 2);
                    p[3] = uint8_t(dx < 8 || dy < 8 ? dx * 32 : 255);
                }
            }
            const SpriteTrim t = s.trim ? *s.trim : SpriteTrim{s.w, s.h, 0, 0};
            json += std::string(i ? ",\n" : "\n") + "\"" + s.name +
                    "\": {\"frame\": {\"x\": " + std::to_string(s.x) + ", \"y\": " + std::to_string(s.y) +
                    ", \"w\": " + std::to_string(s.w) + ", \"h\": " + std::to_string(s.h) +
                    "}, \"rotated\": " + (s.rotated ? "true" : "false") +
                    ", \"trimmed\": " + (s.trim ? "true" : "false") +
                    ", \"spriteSourceSize\": {\"x\": " + std::to_string(t.left) +
                    ", \"y\": " + std::to_string(t.top) + ", \"w\": " + std::to_string(s.w) +
                    ", \"h\": " + std::to_string(s.h) +
                    "}, \"sourceSize\": {\"w\": " + std::to_string(t.sourceW) +
                    ", \"h\": " + std::to_string(t.sourceH) + "}}";
            descriptor.sprites.push_back(s);
        }
        json += "\n}}\n";

        std::string error;
        if (!EncodePngBytes(pixels, png, error)) std::fprintf(stderr, "encode: %s\n", error.c_str());
        WriteFile(dir / "sheet.png", png.data(), png.size());
        WriteFile(dir / "sheet.json", json.data(), json.size());
        for (const Sprite& s : descriptor.sprites) {
            outputs.emplace_back();
            CutFrame(pixels, s, CutOptions{}, outputs.back(), error);
        }
    }
    ~Sheet()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static void WriteFile(const fs::path& path, const void* data, size_t size)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(data, 1, size, f) != size)
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        if (f) std::fclose(f);
    }
};

Sheet& TheSheet()
{
    static Sheet sheet;
    return sheet;
}

// The whole unpacking of sheet.png into a new folder, as the tool does it.
void Unpack(benchmark::State& state, unsigned threads)
{
    Sheet& sheet = TheSheet();
    const fs::path out = sheet.dir / "out";
    UnpackOptions options;
    options.threads = threads;
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();

        const DescriptorRead read =
            ReadSheetDescriptor(PathText(sheet.dir / "sheet.plist"), PathText(fs::path("sheet.png")));
        Image pixels;
        std::string error;
        if (read.status != DescriptorRead::Read) state.SkipWithError(read.reason.c_str());
        if (!DecodePng(PathText(sheet.dir / "sheet.png"), pixels, error)) state.SkipWithError(error.c_str());
        const std::vector<UnpackResult> results =
            WriteUnpack(pixels, read.descriptor, PlanUnpack(read.descriptor, options), out, options);
        written = 0;
        for (const UnpackResult& r : results) written += r.kind == UnpackResult::Written;
    }
    if (written != sheet.descriptor.sprites.size()) state.SkipWithError("not every sprite was written");
    state.counters["files"] = double(written);
    state.counters["threads"] = double(UnpackThreads(sheet.descriptor.sprites.size(), threads));
}

void BM_Unpack(benchmark::State& state)
{
    Unpack(state, 0);
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);

void BM_UnpackOneThread(benchmark::State& state)
{
    Unpack(state, 1);
}
BENCHMARK(BM_UnpackOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

void BM_DecodeEncode(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image pixels;
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        if (!DecodePngBytes(sheet.png.data(), sheet.png.size(), pixels, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pixels.rgba.data());
        for (const Image& image : sheet.outputs) {
            if (!EncodePngBytes(image, png, error)) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(png.data());
        }
    }
    state.counters["png_bytes"] = double(sheet.png.size());
}
BENCHMARK(BM_DecodeEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::MedianTimeReporter reporter(/*wallTime=*/true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.ms;
    const double codec = t["BM_DecodeEncode"];
    if (codec > 0) {
        const Sheet& sheet = TheSheet();
        std::printf("sheet %d x %d, %zu sprites, PNG %zu bytes; decode + encode from memory %.1f ms\n",
                    kSheetSide, kSheetSide, sheet.descriptor.sprites.size(), sheet.png.size(), codec);
        if (t["BM_Unpack"] > 0)
            std::printf("unpack, %u threads: %.1f ms: unpack / (decode + encode) = %.3f (goal <= 1.2)\n",
                        UnpackThreads(sheet.descriptor.sprites.size(), 0), t["BM_Unpack"],
                        t["BM_Unpack"] / codec);
        if (t["BM_UnpackOneThread"] > 0)
            std::printf("unpack, 1 thread: %.1f ms: unpack / (decode + encode) = %.3f\n",
                        t["BM_UnpackOneThread"], t["BM_UnpackOneThread"] / codec);
    }
    benchmark::Shutdown();
    return 0;
}
