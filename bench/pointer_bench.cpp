// One pointer move over the drawn sheet, as the main window runs it on every
// WM_MOUSEMOVE and click: SheetView::RowAt converts the client point into sheet
// pixels and finds the sprite listed last whose rectangle holds it.
#include <benchmark/benchmark.h>

#include <string>

#include "model/sheetview.h"

namespace {

// A packed sheet of `count` sprites of 32 x 24 in rows of 64, every third one
// rotated, with names of typical length, as the model shows it; and a pointer
// wandering over the drawn sheet.
struct Sheet {
    explicit Sheet(int count)
    {
        Descriptor d;
        for (int i = 0; i < count; ++i) {
            Sprite s;
            s.name = "sprites/character_" + std::to_string(100000 + i).substr(1) + ".png";
            s.x = (i % 64) * 34;
            s.y = (i / 64) * 26;
            s.w = 32;
            s.h = 24;
            s.rotated = i % 3 == 0;
            d.sprites.push_back(std::move(s));
        }
        view.ShowSheet(64 * 34, float((count + 63) / 64 * 26));
        view.SetSprites(std::move(d));
    }
    int Row(int n) const { return view.RowAt(kImageLeft + (n * 37) % 800, kImageTop + (n * 53) % 600); }
    SheetView view;
};

void BM_PointerMove(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Sheet sheet(count);
    int moves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sheet.Row(moves++));
    state.SetLabel("sprites: " + std::to_string(count));
}
BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);

// The worst case: a point no sprite holds, so every rectangle is tested.
void BM_PointerMoveMiss(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Sheet sheet(count);
    for (auto _ : state) benchmark::DoNotOptimize(sheet.view.RowAt(kImageLeft - 5, kImageTop - 5));
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("sprites: " + std::to_string(count));
}
BENCHMARK(BM_PointerMoveMiss)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
