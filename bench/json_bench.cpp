// JSON descriptor reader throughput against a plain read of the same file.
//
// A 20,000-frame JSON array descriptor, laid out as packers write it, is generated
// in a temporary folder. BM_JsonReader reads the file into memory and reads the
// descriptor from it; BM_JsonReaderLibrary does the same through the library's
// event parser alone (the reading the one-pass scanner spares); BM_PlainRead reads
// the file in 64 KiB blocks counting line feeds; BM_JsonTree parses the same bytes
// into nlohmann's tree (what the reader avoids), for comparison;
// BM_JsonReaderHugeNumber reads a copy whose last number is too large for a double
// (the library needs a second pass for it). BM_JsonOnePassInMemory and
// BM_JsonLibraryInMemory read the bytes already in memory, each reading alone.
// After all, the program prints their throughput and ratios to the plain read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bench/support/readbench.h"
#include "formats/jsonreader.h"

namespace {

constexpr int kFrames = 20000;

std::string MakeDescriptor(bool hugeNumber)
{
    std::string text = "{\n  \"frames\": [\n";
    for (int i = 0; i < kFrames; ++i) {
        const std::string x = std::to_string((i * 37) % 2000), y = std::to_string((i * 53) % 2000);
        const std::string w = std::to_string(10 + i % 90), h = std::to_string(12 + i % 70);
        text += "    {\n      \"filename\": \"sprites/frame_" + std::to_string(i) +
                ".png\",\n"
                "      \"frame\": {\n        \"x\": " +
                x + ",\n        \"y\": " + y + ",\n        \"w\": " + w + ",\n        \"h\": " + h +
                "\n      },\n"
                "      \"rotated\": " +
                (i % 3 == 0 ? "true" : "false") +
                ",\n      \"trimmed\": true,\n"
                "      \"spriteSourceSize\": {\n        \"x\": 1,\n        \"y\": 2,\n        \"w\": " +
                w + ",\n        \"h\": " + h +
                "\n      },\n"
                "      \"sourceSize\": {\n        \"w\": " +
                w + ",\n        \"h\": " + h +
                "\n      },\n"
                "      \"pivot\": {\n        \"x\": 0.5,\n        \"y\": 0.5\n      }\n    }" +
                (i + 1 < kFrames ? ",\n" : "\n");
    }
    text +=
        "  ],\n  \"meta\": {\n    \"app\": \"bench\",\n    \"version\": \"1\",\n    \"image\": "
        "\"sheet.png\",\n"
        "    \"format\": \"RGBA8888\",\n    \"size\": {\n      \"w\": 2048,\n      \"h\": 2048\n    },\n"
        "    \"scale\": " +
        std::string(hugeNumber ? "1e999" : "1") + "\n  }\n}\n";
    return text;
}

struct Files {
    benchsupport::GeneratedFile plain;
    benchsupport::GeneratedFile huge;
};

const Files& TheFiles()
{
    static benchsupport::GeneratedFiles folder("lumbrack-json-bench");
    static const Files files{folder.Get("sheet.json", [] { return MakeDescriptor(false); }),
                             folder.Get("huge.json", [] { return MakeDescriptor(true); })};
    return files;
}

using Reading = JsonResult (*)(const char*, size_t, const std::string&);

JsonResult OnePassOnly(const char* bytes, size_t size, const std::string& imageName)
{
    std::optional<JsonResult> r = ReadJsonInOnePass(bytes, size, imageName);
    return r ? std::move(*r) : JsonResult{};
}

void ReadAndCount(benchmark::State& state, const benchsupport::GeneratedFile& file,
                  Reading read = ReadJsonDescriptor)
{
    size_t records = 0;
    for (auto _ : state) {
        const std::string bytes = benchsupport::ReadWholeFile(file.path);
        const JsonResult r = read(bytes.data(), bytes.size(), "");
        records = r.descriptor.sprites.size();
        if (r.status != JsonResult::Read || records != size_t(kFrames)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().plain.bytes));
    state.counters["records"] = double(records);
}

void BM_JsonReader(benchmark::State& state)
{
    ReadAndCount(state, TheFiles().plain);
}
BENCHMARK(BM_JsonReader)->Unit(benchmark::kMillisecond);

void BM_JsonReaderLibrary(benchmark::State& state)
{
    ReadAndCount(state, TheFiles().plain, ReadJsonWithLibrary);
}
BENCHMARK(BM_JsonReaderLibrary)->Unit(benchmark::kMillisecond);

// One reading of bytes already in memory.
void InMemory(benchmark::State& state, Reading read)
{
    const std::string bytes = benchsupport::ReadWholeFile(TheFiles().plain.path);
    for (auto _ : state) {
        const JsonResult r = read(bytes.data(), bytes.size(), "");
        if (r.status != JsonResult::Read || r.descriptor.sprites.size() != size_t(kFrames))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.descriptor.sprites.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().plain.bytes));
}

void BM_JsonOnePassInMemory(benchmark::State& state)
{
    InMemory(state, OnePassOnly);
}
BENCHMARK(BM_JsonOnePassInMemory)->Unit(benchmark::kMillisecond);

void BM_JsonLibraryInMemory(benchmark::State& state)
{
    InMemory(state, ReadJsonWithLibrary);
}
BENCHMARK(BM_JsonLibraryInMemory)->Unit(benchmark::kMillisecond);

void BM_JsonReaderHugeNumber(benchmark::State& state)
{
    ReadAndCount(state, TheFiles().huge);
}
BENCHMARK(BM_JsonReaderHugeNumber)->Unit(benchmark::kMillisecond);

void BM_JsonTree(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string bytes = benchsupport::ReadWholeFile(TheFiles().plain.path);
        const nlohmann::json tree = nlohmann::json::parse(bytes, nullptr, false);
        if (tree.is_discarded()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().plain.bytes));
}
BENCHMARK(BM_JsonTree)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    benchsupport::PlainRead(state, TheFiles().plain);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.rates["BM_PlainRead"];
    if (plain > 0) {
        std::printf("descriptor: %d frames, %zu bytes; plain read %.1f MB/s\n", kFrames,
                    TheFiles().plain.bytes, plain / 1e6);
        for (const char* name : {"BM_JsonReader", "BM_JsonReaderLibrary", "BM_JsonReaderHugeNumber",
                                 "BM_JsonOnePassInMemory", "BM_JsonLibraryInMemory", "BM_JsonTree"}) {
            const double rate = reporter.rates[name];
            if (rate > 0)
                std::printf("%-24s %.1f MB/s, ratio to plain %.3f\n", name, rate / 1e6, rate / plain);
        }
    }
    benchmark::Shutdown();
    return 0;
}
