// The Starling XML reader against a plain read of the same file, and its growth with
// size.
//
// Starling atlases of 20,000 and 200,000 frames are generated in a temporary folder.
// BM_XmlAtlas reads the file into memory (a buffer it keeps) and runs ReadXmlAtlas
// on it;
// BM_PlainRead reads it in 64 KiB blocks counting line feeds. After both, the program
// prints the throughput of each, their ratio (reader bytes/s divided by plain
// bytes/s) for 20,000 frames, and how many times longer 200,000 frames take than
// 20,000 (10 would be exactly linear).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

struct GeneratedFile {
    std::filesystem::path file;
    size_t bytes = 0;
};

class Folder {
public:
    Folder()
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("lumbrack-xmlatlas-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    ~Folder() { std::filesystem::remove_all(m_dir); }

    const GeneratedFile& Get(int frames)
    {
        GeneratedFile& d = m_files[frames];
        if (d.bytes == 0) {
            d.file = m_dir / ("sheet-" + std::to_string(frames) + ".xml");
            const std::string text = MakeDescriptor(frames);
            std::ofstream(d.file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
            d.bytes = text.size();
        }
        return d;
    }

private:
    std::filesystem::path m_dir;
    std::map<int, GeneratedFile> m_files;
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

// Reads the whole file into `bytes`, as a caller of ReadXmlAtlas would. The buffer
// is the caller's and is used again, as the plain read uses its block again: the
// cost of fresh memory for the file (page faults) would otherwise swamp the
// comparison and grow faster than the file.
bool ReadFile(const std::filesystem::path& path, std::string& bytes)
{
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? size_t(size) : 0);
    const bool ok = std::fread(&bytes[0], 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return ok;
}

void BM_XmlAtlas(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const GeneratedFile& d = TheFolder().Get(frames);
    size_t sprites = 0;
    std::string bytes;
    ReadFile(d.file, bytes);  // the buffer exists before the first timed read
    for (auto _ : state) {
        if (!ReadFile(d.file, bytes)) state.SkipWithError("cannot read the descriptor");
        const FormatRead r = ReadXmlAtlas(bytes.data(), bytes.size());
        sprites = r.descriptor.sprites.size();
        if (r.status != FormatRead::Read || sprites != size_t(frames))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sprites);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["sprites"] = double(sprites);
}
BENCHMARK(BM_XmlAtlas)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const GeneratedFile& d = TheFolder().Get(int(state.range(0)));
    std::vector<char> buffer(64 * 1024);
    long lines = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(d.file.string().c_str(), "rb");
        lines = 0;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            for (size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PlainRead)->Arg(kSmall)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's throughput and processor time per iteration (this program
// may share the machine: processor time is what the reader itself costs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const std::string name = run.run_name.str();
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[name] = it->second.value;
            seconds[name] = run.cpu_accumulated_time / double(run.iterations);
        }
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> seconds;
};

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string small = "BM_XmlAtlas/" + std::to_string(kSmall);
    const std::string large = "BM_XmlAtlas/" + std::to_string(kLarge);
    const std::string plain = "BM_PlainRead/" + std::to_string(kSmall);
    const double atlas = reporter.rates[small], read = reporter.rates[plain];
    if (atlas > 0 && read > 0) {
        std::printf("descriptor: %d frames (Starling XML), %zu bytes\n", kSmall, TheFolder().Get(kSmall).bytes);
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
