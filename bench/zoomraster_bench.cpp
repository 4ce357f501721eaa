// The CPU work of looking closely, without the window: drawing an 800 x 600 zoomed
// view of a 4096 x 4096 sheet at each rung of the zoom ladder (the pyramid made
// before the timing), making the pyramid's levels down to 25 % once, and a Find
// Next over 200,000 sprite names. The window adds its background and one copy to
// the screen to each view (bench/win/zoom_bench.cpp measures those under Wine).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/spritefind.h"
#include "model/zoomraster.h"

namespace {

const int kSide = 4096;

const std::vector<uint32_t>& Sheet()
{
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                p[size_t(y) * kSide + size_t(x)] =
                    ((x / 128 + y / 128) % 5 == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(x * 31 + y * 17);
        return p;
    }();
    return pixels;
}

PixelRows SheetRows()
{
    return PixelRows{Sheet().data(), kSide, kSide, size_t(kSide)};
}

void RenderAt(benchmark::State& state)
{
    const double scale = double(state.range(0)) / 1000.0;
    SheetZoom zoom;
    zoom.Reset(kSide, kSide);
    zoom.ZoomTo(scale, 420, 350);
    ZoomPyramid pyramid;
    std::vector<uint32_t> target(size_t(804) * 604, 0xFFF0F0F0u);
    const TargetRows rows{target.data(), 804, 604, 804, 18, 48};
    RenderZoomed(zoom, SheetRows(), pyramid, rows);  // the pyramid, made once
    for (auto _ : state) {
        RenderZoomed(zoom, SheetRows(), pyramid, rows);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(RenderAt)->Arg(100)->Arg(250)->Arg(333)->Arg(500)->Arg(667)->Arg(1000)->Arg(1500)->Arg(4000)->Arg(8000)
    ->Arg(32000)->Unit(benchmark::kMillisecond);

void PyramidTo25Percent(benchmark::State& state)
{
    for (auto _ : state) {
        ZoomPyramid pyramid;
        pyramid.Ensure(SheetRows(), 2);
        benchmark::DoNotOptimize(pyramid.Bytes());
    }
}
BENCHMARK(PyramidTo25Percent)->Unit(benchmark::kMillisecond);

void FindAmong200000(benchmark::State& state)
{
    std::vector<Sprite> sprites(200000);
    for (int i = 0; i < 200000; ++i) sprites[size_t(i)].name = "sprite_" + std::to_string(i) + ".png";
    for (auto _ : state) benchmark::DoNotOptimize(FindSprite(sprites, 200000, "SPRITE_199990.", 0, true, false));
}
BENCHMARK(FindAmong200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
