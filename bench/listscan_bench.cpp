// CList's scan by index: every index from 0 to count - 2 in turn, each record
// found by FindIndex and read with GetAt. FindIndex resumes from the position it
// found last, so the time per element should stay flat from 1,000 to 100,000.

#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/clist.h"
#include "plist/pngcfg.h"

namespace {

void BM_AscendingScan(benchmark::State& state)
{
    const int count = int(state.range(0));
    CList<PNGCfg, PNGCfg> list;
    for (int i = 0; i < count; ++i) {
        PNGCfg cfg;
        cfg.strName = CString(L"sprites/frame_") + CString(std::to_wstring(i).c_str()) + L".png";
        cfg.x = i % 2048;
        cfg.y = i / 2048;
        cfg.w = 10 + i % 50;
        cfg.h = 10 + i % 40;
        cfg.bRotated = i % 3 == 0;
        list.AddTail(cfg);
    }
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < list.GetCount() - 1; ++i) {
            const PNGCfg t_pngcfg = list.GetAt(list.FindIndex(i));
            sum += t_pngcfg.x + t_pngcfg.w;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (count - 1));
    state.SetComplexityN(count);
}
BENCHMARK(BM_AscendingScan)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
