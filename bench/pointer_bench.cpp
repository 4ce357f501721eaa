// One pointer move over the drawn sheet: the client point converted into sheet
// pixels and tested against every record but the last through ForEachHit, exactly
// as the main window runs it on every WM_MOUSEMOVE and click: each record reached
// by its index, and each record that is hit copied out for the action.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/clist.h"
#include "plist/pngcfg.h"
#include "viewer/sheetgeometry.h"

namespace {

// A packed sheet of `count` sprites of 32 x 24 in rows of 64, every third one
// rotated, with names of typical length; plus the trailing record.
void FillSheet(CList<PNGCfg, PNGCfg>& list, int count)
{
    for (int i = 0; i < count; ++i) {
        PNGCfg cfg;
        cfg.strName.Format(L"sprites/character_%05d.png", i);
        cfg.x = (i % 64) * 34;
        cfg.y = (i / 64) * 26;
        cfg.w = 32;
        cfg.h = 24;
        cfg.bRotated = i % 3 == 0;
        list.AddTail(cfg);
    }
    list.AddTail(PNGCfg());
}

// The sheet of `count` sprites with its display scale, and a pointer wandering
// over the drawn sheet: the n-th move's point in sheet pixels.
struct Sheet {
    explicit Sheet(int count) : scale(ComputeScale(64 * 34, float((count + 63) / 64 * 26)))
    {
        FillSheet(list, count);
    }
    SheetPoint Move(int n) const
    {
        return ClientToSheet(kImageLeft + (n * 37) % 800, kImageTop + (n * 53) % 600, scale);
    }
    CList<PNGCfg, PNGCfg> list;
    float scale;
};

void BM_PointerMove(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Sheet sheet(count);
    int moves = 0;
    for (auto _ : state) {
        int hits = 0;
        const wchar_t* last = nullptr;
        ForEachHit(sheet.list, sheet.Move(moves++), [&](const PNGCfg& cfg) {
            ++hits;
            last = cfg.strName.GetString();
        });
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("records tested per move: " + std::to_string(count));
}
BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Reference: the same scan with every record read in place and nothing copied,
// to show what the copies of the records that are hit cost.
void BM_PointerMoveInPlace(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Sheet sheet(count);
    const CList<PNGCfg, PNGCfg>& list = sheet.list;
    int moves = 0;
    for (auto _ : state) {
        const SheetPoint pt = sheet.Move(moves++);
        int hits = 0;
        const wchar_t* last = nullptr;
        for (int i = 0; i < list.GetCount() - 1; ++i) {
            const PNGCfg& cfg = list.GetAt(list.FindIndex(i));
            if (HitTest(pt, cfg)) {
                ++hits;
                last = cfg.strName.GetString();
            }
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PointerMoveInPlace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
