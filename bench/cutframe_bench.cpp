// Cutting frames against decoding and encoding the same pixels.
//
// A 4096 x 4096 sheet holds 1,024 frames in 128 x 128 cells: every second frame
// rotated, every third trimmed (placed in a larger source image), with smooth
// colours and transparent gaps as packed sprites have. The sheet is encoded once
// with this build's PNG codec. BM_DecodeSheet decodes it; BM_CutFrames cuts every
// frame (upright and untrimmed) into one reused image; BM_EncodeFrames encodes
// every cut frame; BM_Unpack does all three as unpacking does, in memory. The
// program ends with the ratios of cutting, and of the whole, to decode + encode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/readbench.h"
#include "codec/png.h"
#include "export/cutframe.h"

namespace {

constexpr int kSheetSide = 4096;
constexpr int kCell = 128;

struct Sheet {
    Image pixels;
    std::vector<uint8_t> png;
    std::vector<Sprite> frames;
    std::vector<Image> cut;  // every frame as cut, for BM_EncodeFrames

    // Order matters: the pixels are painted first, because the PNG and the cut images are both
    // made from them. Frame i and cut image i belong to the same sprite.
    Sheet()
    {
        pixels.width = pixels.height = kSheetSide;
        pixels.rgba.assign(size_t(kSheetSide) * kSheetSide * 4, 0);
        const int cells = kSheetSide / kCell;
        for (int i = 0; i < cells * cells; ++i) {
            Sprite s;
            s.name = "frame_" + std::to_string(i);
            // Column and row of cell i: with 32 cells a side, i = 33 gives column 1 and row 1, so
            // the frame starts at 128, 128.
            s.x = (i % cells) * kCell;
            s.y = (i / cells) * kCell;
            // Widths run from 112 to 120 and heights from 100 to 110, so a frame fits its
            // 128-pixel cell upright or rotated.
            s.w = 120 - i % 9;
            s.h = 100 + i % 11;
            s.rotated = i % 2 == 1;
            // The source image is 20 wider and 30 taller than the frame, and the offsets 10 and 15
            // centre the frame in it. Frame 0 is trimmed and upright, frame 3 trimmed and rotated.
            if (i % 3 == 0) s.trim = SpriteTrim{s.w + 20, s.h + 30, 10, 15};
            for (int y = s.y; y < s.y + s.SheetHeight(); ++y) {
                for (int x = s.x; x < s.x + s.SheetWidth(); ++x) {
                    uint8_t* p = pixels.Row(y) + size_t(x) * 4;
                    const int dx = x - s.x, dy = y - s.y;
                    p[0] = uint8_t(dx * 2 + i);
                    p[1] = uint8_t(dy * 2);
                    p[2] = uint8_t((dx + dy + i * 7) / 2);
                    // Alpha climbs by 32 a pixel over the left 8 columns, from 0 to 224. In the
                    // top 8 rows dx runs on past 7 and the cast to a byte wraps the product, so dx
                    // = 9 gives 288, stored as 32, and the ramp repeats. Everything else is
                    // opaque.
                    p[3] = uint8_t(dx < 8 || dy < 8 ? dx * 32 : 255);
                }
            }
            frames.push_back(s);
        }
        std::string error;
        if (!EncodePngBytes(pixels, png, error)) std::fprintf(stderr, "encode: %s\n", error.c_str());
        // Cut with the default options, as in BM_CutFrames and BM_Unpack, so BM_EncodeFrames
        // encodes the same images as the full run.
        for (const Sprite& s : frames) {
            cut.emplace_back();
            CutFrame(pixels, s, CutOptions{}, cut.back(), error);
        }
    }
};

// Built by the first benchmark that asks for it and kept until the program ends. The benchmarks
// fetch it ahead of their timed loops, so painting and encoding the sheet are not measured.
const Sheet& TheSheet()
{
    static Sheet sheet;
    return sheet;
}

void BM_DecodeSheet(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image image;
    std::string error;
    for (auto _ : state) {
        if (!DecodePngBytes(sheet.png.data(), sheet.png.size(), image, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.rgba.data());
    }
    state.counters["png_bytes"] = double(sheet.png.size());
}
BENCHMARK(BM_DecodeSheet)->Unit(benchmark::kMillisecond);

void BM_CutFrames(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image out;
    std::string error;
    for (auto _ : state) {
        // One iteration covers all 1,024 frames, to match one decode of the whole sheet; main can
        // then add and divide the times.
        for (const Sprite& s : sheet.frames) {
            if (!CutFrame(sheet.pixels, s, CutOptions{}, out, error)) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(out.rgba.data());
        }
    }
    state.counters["frames"] = double(sheet.frames.size());
}
BENCHMARK(BM_CutFrames)->Unit(benchmark::kMillisecond);

// Only the rotated frames, for comparing the rotated copy with the row copy.
void BM_CutFramesRotatedOnly(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image out;
    std::string error;
    for (auto _ : state) {
        for (const Sprite& s : sheet.frames) {
            if (!s.rotated) continue;
            // The first option is set to false here and in BM_CutFramesUnrotatedOnly alike, so the
            // two differ only in the frames they take, 512 each.
            CutFrame(sheet.pixels, s, CutOptions{false}, out, error);
            benchmark::DoNotOptimize(out.rgba.data());
        }
    }
}
BENCHMARK(BM_CutFramesRotatedOnly)->Unit(benchmark::kMillisecond);

void BM_CutFramesUnrotatedOnly(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image out;
    std::string error;
    for (auto _ : state) {
        for (const Sprite& s : sheet.frames) {
            if (s.rotated) continue;
            CutFrame(sheet.pixels, s, CutOptions{false}, out, error);
            benchmark::DoNotOptimize(out.rgba.data());
        }
    }
}
BENCHMARK(BM_CutFramesUnrotatedOnly)->Unit(benchmark::kMillisecond);

void BM_EncodeFrames(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        for (const Image& frame : sheet.cut) {
            if (!EncodePngBytes(frame, png, error)) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(png.data());
        }
    }
}
BENCHMARK(BM_EncodeFrames)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    Image pixels, out;
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        if (!DecodePngBytes(sheet.png.data(), sheet.png.size(), pixels, error))
            state.SkipWithError(error.c_str());
        for (const Sprite& s : sheet.frames) {
            // A failed cut skips the encoding, so the error reported is that of the step that
            // failed.
            if (!CutFrame(pixels, s, CutOptions{}, out, error) || !EncodePngBytes(out, png, error))
                state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(png.data());
        }
    }
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::MedianTimeReporter reporter(/*wallTime=*/false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.ms;
    const double codec = t["BM_DecodeSheet"] + t["BM_EncodeFrames"];
    // A filter on the command line can leave benchmarks out; without positive times no ratio is
    // printed, which also avoids dividing by zero. With 400 ms decoding, 600 ms encoding and 50 ms
    // cutting, the ratio is 0.050.
    if (codec > 0 && t["BM_CutFrames"] > 0) {
        std::printf("sheet %d x %d, %zu frames, PNG %zu bytes\n", kSheetSide, kSheetSide,
                    TheSheet().frames.size(), TheSheet().png.size());
        std::printf(
            "decode %.1f ms + encode %.1f ms = %.1f ms; cut %.1f ms: cut / (decode + encode) = %.3f\n",
            t["BM_DecodeSheet"], t["BM_EncodeFrames"], codec, t["BM_CutFrames"], t["BM_CutFrames"] / codec);
        // The divisor leaves cutting out: 1,080 ms against 1,000 ms of decoding and encoding
        // prints 1.080, within the goal.
        if (t["BM_Unpack"] > 0)
            std::printf(
                "unpack (decode, cut, encode) %.1f ms: unpack / (decode + encode) = %.3f (goal <= 1.2)\n",
                t["BM_Unpack"], t["BM_Unpack"] / codec);
    }
    benchmark::Shutdown();
    return 0;
}
