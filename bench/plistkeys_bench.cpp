// The reader by keys against a plain read of the same file, and its growth with size.
//
// Format-3 descriptors of 20,000 and 200,000 frames are generated in a temporary
// folder. BM_PlistKeys reads the file into memory (a buffer it keeps) and runs
// ReadPlistKeys on it;
// BM_PlainRead reads it in 64 KiB blocks counting line feeds. After both, the program
// prints the throughput of each, their ratio (reader bytes/s divided by plain
// bytes/s) for 20,000 frames, and how many times longer 200,000 frames take than
// 20,000 (10 would be exactly linear).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench/support/readbench.h"
#include "plist/plistkeys.h"

namespace {

constexpr int kSmall = 20000;
constexpr int kLarge = 200000;

std::string MakeDescriptor(int frames)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n\t<dict>\n\t\t<key>frames</key>\n\t\t<dict>\n";
    for (int i = 0; i < frames; ++i) {
        const bool rotated = i % 3 == 0;
        const std::string x = std::to_string((i * 37) % 4000), y = std::to_string((i * 53) % 4000);
        const std::string w = std::to_string(10 + i % 90), h = std::to_string(12 + i % 70);
        const std::string sw = std::to_string(14 + i % 90), sh = std::to_string(16 + i % 70);
        const std::string size = "{" + w + ", " + h + "}";
        const std::string stored = rotated ? "{" + h + ", " + w + "}" : size;
        text += "\t\t\t<key>sprites/frame_" + std::to_string(i) +
                ".png</key>\n"
                "\t\t\t<dict>\n"
                "\t\t\t\t<key>aliases</key>\n"
                "\t\t\t\t<array>\n"
                "\t\t\t\t\t<string>alias_" +
                std::to_string(i) +
                "</string>\n"
                "\t\t\t\t</array>\n"
                "\t\t\t\t<key>spriteOffset</key>\n"
                "\t\t\t\t<string>{" +
                std::to_string(i % 5 - 2) + ", " + std::to_string(i % 3 - 1) +
                "}</string>\n"
                "\t\t\t\t<key>spriteSize</key>\n"
                "\t\t\t\t<string>" +
                size +
                "</string>\n"
                "\t\t\t\t<key>spriteSourceSize</key>\n"
                "\t\t\t\t<string>{" +
                sw + ", " + sh +
                "}</string>\n"
                "\t\t\t\t<key>textureRect</key>\n"
                "\t\t\t\t<string>{{" +
                x + ", " + y + "}, " + stored +
                "}</string>\n"
                "\t\t\t\t<key>textureRotated</key>\n"
                "\t\t\t\t" +
                (rotated ? "<true/>" : "<false/>") +
                "\n"
                "\t\t\t</dict>\n";
    }
    text +=
        "\t\t</dict>\n\t\t<key>metadata</key>\n\t\t<dict>\n"
        "\t\t\t<key>format</key>\n\t\t\t<integer>3</integer>\n"
        "\t\t\t<key>pixelFormat</key>\n\t\t\t<string>RGBA8888</string>\n"
        "\t\t\t<key>premultiplyAlpha</key>\n\t\t\t<false/>\n"
        "\t\t\t<key>size</key>\n\t\t\t<string>{4096,4096}</string>\n"
        "\t\t\t<key>textureFileName</key>\n\t\t\t<string>sheet.png</string>\n"
        "\t\t</dict>\n\t</dict>\n</plist>\n";
    return text;
}

const benchsupport::GeneratedFile& DescriptorFile(int frames)
{
    static benchsupport::GeneratedFiles files("lumbrack-keys-bench");
    return files.Get("sheet-" + std::to_string(frames) + ".plist",
                     [frames] { return MakeDescriptor(frames); });
}

void BM_PlistKeys(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const benchsupport::GeneratedFile& d = DescriptorFile(frames);
    size_t sprites = 0;
    std::string bytes;
    // Reads the whole file into the buffer, as a caller of ReadPlistKeys would. The
    // buffer is used again, as the plain read uses its block again: the cost of fresh
    // memory for the file (page faults) would otherwise swamp the comparison and
    // grow faster than the file.
    benchsupport::ReadWholeFile(d.path, bytes);  // the buffer exists before the first timed read
    for (auto _ : state) {
        if (!benchsupport::ReadWholeFile(d.path, bytes)) state.SkipWithError("cannot read the descriptor");
        const PlistKeysResult r = ReadPlistKeys(bytes.data(), bytes.size());
        sprites = r.descriptor.sprites.size();
        if (r.status != PlistKeysResult::Read || sprites != size_t(frames))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sprites);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["sprites"] = double(sprites);
}
BENCHMARK(BM_PlistKeys)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    benchsupport::PlainRead(state, DescriptorFile(int(state.range(0))));
}
BENCHMARK(BM_PlainRead)->Arg(kSmall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Freed memory stays with the allocator for the next run, as it already does by
    // itself for the smaller file. Otherwise only the larger file would pay the
    // system's page faults anew on every run (on a virtual machine they cost more than
    // the reading), and the factor would measure them rather than the reader.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
    benchmark::Initialize(&argc, argv);
    benchsupport::ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string small = "BM_PlistKeys/" + std::to_string(kSmall);
    const std::string large = "BM_PlistKeys/" + std::to_string(kLarge);
    const std::string plain = "BM_PlainRead/" + std::to_string(kSmall);
    const double keys = reporter.rates[small], read = reporter.rates[plain];
    if (keys > 0 && read > 0) {
        std::printf("descriptor: %d frames (format 3), %zu bytes\n", kSmall, DescriptorFile(kSmall).bytes);
        std::printf(
            "reader by keys (read + parse) %.1f MB/s, plain read %.1f MB/s, ratio %.3f (goal >= 0.15)\n",
            keys / 1e6, read / 1e6, keys / read);
    }
    const double tSmall = reporter.seconds[small], tLarge = reporter.seconds[large];
    if (tSmall > 0 && tLarge > 0)
        std::printf("%d frames take %.2f times as long as %d (goal <= 12; 10 is linear)\n", kLarge,
                    tLarge / tSmall, kSmall);
    benchmark::Shutdown();
    return 0;
}
