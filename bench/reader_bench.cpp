// Descriptor reader throughput against a plain buffered read of the same file.
//
// A 20,000-frame descriptor in the packing tool's layout is generated in a temporary
// folder. BM_Reader runs Reset/SetPath/Parse on it; BM_PlainRead reads it in 64 KiB
// blocks counting line feeds. After both, the program prints their ratio
// (reader bytes/s divided by plain bytes/s).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/readbench.h"
#include "plist/plistfile.h"

namespace {

constexpr int kFrames = 20000;

// Puts each tag or short element on a line of its own: 13 lines a frame and 22 around them,
// 260,022 in all for BM_ReadString to go through.
std::string MakeDescriptor()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n    <dict>\n        <key>frames</key>\n        <dict>\n";
    for (int i = 0; i < kFrames; ++i) {
        // Frame 100 gets x 1700, y 1300, w 20 and h 42, so its frame string is
        // {{1700,1300},{20,42}}. Starting points repeat every 2,000 frames and rectangles overlap,
        // which does no harm because only the text is read.
        const std::string x = std::to_string((i * 37) % 2000), y = std::to_string((i * 53) % 2000);
        const std::string w = std::to_string(10 + i % 90), h = std::to_string(12 + i % 70);
        text += "            <key>sprites/frame_" + std::to_string(i) +
                ".png</key>\n"
                "            <dict>\n"
                "                <key>frame</key>\n"
                "                <string>{{" +
                x + "," + y + "},{" + w + "," + h +
                "}}</string>\n"
                "                <key>offset</key>\n"
                "                <string>{0,0}</string>\n"
                "                <key>rotated</key>\n"
                "                " +
                std::string(i % 3 == 0 ? "<true/>" : "<false/>") +
                "\n"
                "                <key>sourceColorRect</key>\n"
                "                <string>{{0,0},{" +
                w + "," + h +
                "}}</string>\n"
                "                <key>sourceSize</key>\n"
                "                <string>{" +
                w + "," + h +
                "}</string>\n"
                "            </dict>\n";
    }
    text +=
        "        </dict>\n        <key>metadata</key>\n        <dict>\n"
        "            <key>format</key>\n            <integer>2</integer>\n"
        "            <key>realTextureFileName</key>\n            <string>sheet.png</string>\n"
        "            <key>size</key>\n            <string>{2048,2048}</string>\n"
        "            <key>smartupdate</key>\n            <string>$TexturePacker:SmartUpdate:0$</string>\n"
        "            <key>textureFileName</key>\n            <string>sheet.png</string>\n"
        "        </dict>\n    </dict>\n</plist>\n";
    return text;
}

// The folder object is static so that the returned reference stays valid after the call. All three
// benchmarks read this same file, which keeps their rates comparable.
const benchsupport::GeneratedFile& TheDescriptor()
{
    static benchsupport::GeneratedFiles files("lumbrack-bench");
    return files.Get("sheet.plist", MakeDescriptor);
}

void BM_Reader(benchmark::State& state)
{
    const benchsupport::GeneratedFile& d = TheDescriptor();
    const std::string narrow = d.path.string();
    const CString path(std::wstring(narrow.begin(), narrow.end()));
    CPlistFile plist;
    for (auto _ : state) {
        state.PauseTiming();  // releasing the previous records is not reading
        plist.Reset();
        // Timing resumes before SetPath, so that SetPath and Parse are measured together while the
        // Reset above stays out.
        state.ResumeTiming();
        plist.SetPath(path);
        // Parse has to leave 20,001 records, one more than there are frames. Another count marks
        // the run as failed, so a reader that stops early cannot show a good rate.
        if (!plist.Parse() || plist.m_cfgList.GetCount() != kFrames + 1) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(plist.m_cfgList.GetCount());
    }
    // An iteration counts as one whole file: 50 passes over a 9 MB file make 450 MB, from which
    // the library works out bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["records"] = plist.m_cfgList.GetCount();
}
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    benchsupport::PlainRead(state, TheDescriptor());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// For comparison: the line reader alone, delivering every line as a CString.
void BM_ReadString(benchmark::State& state)
{
    const benchsupport::GeneratedFile& d = TheDescriptor();
    const std::string narrow = d.path.string();
    const CString path(std::wstring(narrow.begin(), narrow.end()));
    long lines = 0;
    for (auto _ : state) {
        // A new file object for each pass starts again at the first line; opening it is part of
        // the measured time.
        CStdioFile file;
        file.Open(path);
        CString line;
        // Set back for each pass, so the counter shows the lines of one file and not the sum over
        // the iterations.
        lines = 0;
        while (file.ReadString(line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes));
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ReadString)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the names of the benchmark functions, so renaming a function means changing its
    // string here.
    const double reader = reporter.rates["BM_Reader"], plain = reporter.rates["BM_PlainRead"];
    const double lines = reporter.rates["BM_ReadString"];
    // A benchmark left out by a command-line filter has no rate, and the ratio is then skipped. At
    // 300 MB/s for the reader and 500 MB/s for the plain read it is 0.600, within the goal.
    if (reader > 0 && plain > 0) {
        std::printf("descriptor: %d frames, %zu bytes\n", kFrames, TheDescriptor().bytes);
        std::printf("reader (Parse) %.1f MB/s, plain read %.1f MB/s, ratio %.3f (goal >= 0.5)\n",
                    reader / 1e6, plain / 1e6, reader / plain);
        if (lines > 0)
            std::printf("line reader (every line as CString) %.1f MB/s, ratio to plain %.3f\n", lines / 1e6,
                        lines / plain);
    }
    benchmark::Shutdown();
    return 0;
}
