// The Starling XML reader against a plain read of the same file, and its growth with
// size.
//
// Starling atlases of 20,000 and 200,000 frames are generated in a temporary folder.
// BM_XmlAtlas reads the file into memory (a buffer it keeps) and runs ReadXmlAtlas
// on it;
// BM_PlainRead reads it in 64 KiB blocks counting line feeds. After both, the program
// prints the throughput of each, their ratio (reader bytes/s divided by plain
// bytes/s) for 20,000 frames, and how many times longer 200,000 frames take than
// 20,000 (10 would be exactly linear). A large atlas is read on two threads: all
// of it is timed by the wall clock.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/readbench.h"
#include "formats/xmlatlas.h"

namespace {

constexpr int kSmall = 20000;
constexpr int kLarge = 200000;

// A Starling atlas as packers write it: a comment before the declaration, one
// <SubTexture> a line, a third of them rotated, frame attributes on every one.
std::string MakeDescriptor(int frames)
{
    std::string text =
        "<!--\nCreated with some packer\n-->\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TextureAtlas imagePath=\"sheet.png\" width=\"4096\" height=\"4096\">\n";
    for (int i = 0; i < frames; ++i) {
        const bool rotated = i % 3 == 0;
        const int w = 10 + i % 90, h = 12 + i % 70;
        text += "  <SubTexture name=\"sprites/frame_" + std::to_string(i) + ".png\" x=\"" +
                std::to_string((i * 37) % 4000) + "\" y=\"" + std::to_string((i * 53) % 4000) + "\" width=\"" +
                std::to_string(rotated ? h : w) + "\" height=\"" + std::to_string(rotated ? w : h) + "\"" +
                (rotated ? " rotated=\"true\"" : "") + " frameX=\"-" + std::to_string(i % 3) + "\" frameY=\"-" +
                std::to_string(i % 2) + "\" frameWidth=\"" + std::to_string(w + 4) + "\" frameHeight=\"" +
                std::to_string(h + 4) + "\"/>\n";
    }
    text += "</TextureAtlas>\n";
    return text;
}

const benchsupport::GeneratedFile& TheFile(int frames)
{
    static benchsupport::GeneratedFiles folder("lumbrack-xmlatlas-bench");
    return folder.Get("sheet-" + std::to_string(frames) + ".xml", [frames] { return MakeDescriptor(frames); });
}

void BM_XmlAtlas(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const benchsupport::GeneratedFile& d = TheFile(frames);
    size_t sprites = 0;
    // The buffer is the caller's and is used again, as the plain read uses its block
    // again: it exists before the first timed read.
    std::string bytes;
    benchsupport::ReadWholeFile(d.path, bytes);
    for (auto _ : state) {
        if (!benchsupport::ReadWholeFile(d.path, bytes)) state.SkipWithError("cannot read the descriptor");
        const FormatRead r = ReadXmlAtlas(bytes.data(), bytes.size());
        sprites = r.descriptor.sprites.size();
        if (r.status != FormatRead::Read || sprites != size_t(frames))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sprites);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["sprites"] = double(sprites);
}
BENCHMARK(BM_XmlAtlas)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state)
{
    benchsupport::PlainRead(state, TheFile(int(state.range(0))));
}
BENCHMARK(BM_PlainRead)->Arg(kSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    benchsupport::ThroughputReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names as printed: timed by the wall clock, they end in "/real_time".
    const std::string small = "BM_XmlAtlas/" + std::to_string(kSmall) + "/real_time";
    const std::string large = "BM_XmlAtlas/" + std::to_string(kLarge) + "/real_time";
    const std::string plain = "BM_PlainRead/" + std::to_string(kSmall) + "/real_time";
    const double atlas = reporter.rates[small], read = reporter.rates[plain];
    if (atlas > 0 && read > 0) {
        std::printf("descriptor: %d frames (Starling XML), %zu bytes\n", kSmall, TheFile(kSmall).bytes);
        std::printf(
            "Starling XML reader (read + parse) %.1f MB/s, plain read %.1f MB/s, ratio %.3f (goal >= 0.15)\n",
            atlas / 1e6, read / 1e6, atlas / read);
    }
    const double tSmall = reporter.seconds[small], tLarge = reporter.seconds[large];
    if (tSmall > 0 && tLarge > 0)
        std::printf("%d frames take %.2f times as long as %d (goal <= 12; 10 is linear)\n", kLarge,
                    tLarge / tSmall, kSmall);
    benchmark::Shutdown();
    return 0;
}
