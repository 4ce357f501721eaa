// libGDX atlas and Unity sheet reader throughput against a plain read of the same
// file.
//
// A 20,000-frame libGDX atlas (older syntax, as its packer writes it, two pages) and
// a 20,000-frame Unity .tpsheet are generated in a temporary folder. BM_GdxAtlas and
// BM_UnitySheet read the file into memory (as the reader choice does) and read the
// descriptor from it; BM_PlainRead* read the same file in 64 KiB blocks counting
// line feeds; BM_UnityRecordsOnly builds the Unity sheet's records without reading
// anything (the floor of any reader that gives them). Freed memory stays with the
// allocator between runs, as in the other reader benchmarks. After all, the program
// prints each reader's throughput and its ratio to the plain read of its file (goal
// >= 0.15). A large libGDX atlas is read on two threads: everything is timed by the
// wall clock.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/support/readbench.h"
#include "formats/gdxatlas.h"
#include "formats/unitysheet.h"
#include "framework/core/stdiofile.h"

namespace {

constexpr int kFrames = 20000;

std::string MakeAtlas()
{
    std::string text;
    for (int page = 0; page < 2; ++page) {
        text += "\nsheet-" + std::to_string(page) +
                ".png\nsize: 2048,2048\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (int i = page * kFrames / 2; i < (page + 1) * kFrames / 2; ++i) {
            const int w = 10 + i % 90, h = 12 + i % 70;
            text += "sprites/frame_" + std::to_string(i) + "\n  rotate: " + (i % 3 == 0 ? "true" : "false") +
                    "\n  xy: " + std::to_string((i * 37) % 2000) + ", " + std::to_string((i * 53) % 2000) +
                    "\n  size: " + std::to_string(w) + ", " + std::to_string(h) + "\n  orig: " +
                    std::to_string(w + 2) + ", " + std::to_string(h + 3) + "\n  offset: 1, 2\n  index: " +
                    std::to_string(i % 7 == 0 ? i % 50 : -1) + "\n";
        }
    }
    return text;
}

std::string MakeUnitySheet()
{
    std::string text =
        "#\n# Sprite sheet data for Unity.\n#\n:format=40300\n:texture=sheet.png\n:size=2048x2048\n"
        ":pivotpoints=enabled\n:borders=disabled\n\n";
    for (int i = 0; i < kFrames; ++i) {
        text += "sprites-frame_" + std::to_string(i) + (i % 5 == 0 ? "%3Bx" : "") + ";" +
                std::to_string((i * 37) % 2000) + ";" + std::to_string((i * 53) % 2000) + ";" +
                std::to_string(10 + i % 90) + ";" + std::to_string(12 + i % 70) + "; 0.5;0.5; 0;0;0;0\n";
    }
    return text;
}

struct Files {
    benchsupport::GeneratedFile atlas, unity;
};

const Files& TheFiles()
{
    static benchsupport::GeneratedFiles folder("lumbrack-text-bench");
    static const Files files{folder.Get("sheet.atlas", MakeAtlas), folder.Get("sheet.tpsheet", MakeUnitySheet)};
    return files;
}

void ReadAndCount(benchmark::State& state, const benchsupport::GeneratedFile& file,
                  FormatRead (*read)(const char*, size_t))
{
    const std::string narrow = file.path.string();
    const std::wstring path(narrow.begin(), narrow.end());
    size_t records = 0;
    for (auto _ : state) {
        FileBytes data;
        if (ReadFileBytes(path.c_str(), data, size_t(1) << 30) != FileRead::Ok) state.SkipWithError("cannot read");
        const FormatRead r = read(data.data(), data.size());
        records = r.descriptor.sprites.size();
        if (r.status != FormatRead::Read || records != size_t(kFrames)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes));
    state.counters["records"] = double(records);
}

void BM_GdxAtlas(benchmark::State& state)
{
    ReadAndCount(state, TheFiles().atlas, ReadGdxAtlas);
}
BENCHMARK(BM_GdxAtlas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadAtlas(benchmark::State& state)
{
    benchsupport::PlainRead(state, TheFiles().atlas);
}
BENCHMARK(BM_PlainReadAtlas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnitySheet(benchmark::State& state)
{
    ReadAndCount(state, TheFiles().unity, ReadUnitySheet);
}
BENCHMARK(BM_UnitySheet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadUnity(benchmark::State& state)
{
    benchsupport::PlainRead(state, TheFiles().unity);
}
BENCHMARK(BM_PlainReadUnity)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: the records alone, as the Unity reader builds them (the same
// names, no parsing), in Unity-file bytes per second: the floor of any reader that
// gives these records.
void BM_UnityRecordsOnly(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < kFrames; ++i) names.push_back("sprites-frame_" + std::to_string(i) + (i % 5 == 0 ? ";x" : ""));
    for (auto _ : state) {
        std::vector<Sprite> sprites;
        sprites.reserve(names.size());
        for (const std::string& name : names) {
            Sprite& s = sprites.emplace_back();
            s.name.assign(name.data(), name.size());
            s.x = 1;
        }
        benchmark::DoNotOptimize(sprites.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().unity.bytes));
}
BENCHMARK(BM_UnityRecordsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the throughput of each benchmark to print their ratios at the end: the
// median of the repetitions when runs are repeated (--benchmark_repetitions=N,
// best with --benchmark_enable_random_interleaving=true on a shared machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates[name] = it->second.value;
                m_fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !m_fromMedian.count(name)) {
                rates[name] = it->second.value;
            }
        }
    }
    std::map<std::string, double> rates;

private:
    std::set<std::string> m_fromMedian;
};

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* what;
        const char* reader;
        const char* plain;
        size_t bytes;
    } pairs[] = {
        {"libGDX atlas", "BM_GdxAtlas", "BM_PlainReadAtlas", TheFiles().atlas.bytes},
        {"Unity sheet", "BM_UnitySheet", "BM_PlainReadUnity", TheFiles().unity.bytes},
    };
    for (const auto& p : pairs) {
        const double reader = reporter.rates[p.reader], plain = reporter.rates[p.plain];
        if (reader > 0 && plain > 0)
            std::printf("%s: %d frames, %zu bytes; reader %.1f MB/s, plain read %.1f MB/s, ratio %.3f (goal >= 0.15)\n",
                        p.what, kFrames, p.bytes, reader / 1e6, plain / 1e6, reader / plain);
    }
    const double records = reporter.rates["BM_UnityRecordsOnly"], plainUnity = reporter.rates["BM_PlainReadUnity"];
    if (records > 0 && plainUnity > 0)
        std::printf("building the Unity sheet's records alone: %.1f MB/s of its file, ratio %.3f to its plain read\n",
                    records / 1e6, records / plainUnity);
    benchmark::Shutdown();
    return 0;
}
