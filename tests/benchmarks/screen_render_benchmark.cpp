// The screen renderer's cost per frame for the live views, run by hand, not in CI.
//
// The screen renderer's cost per frame for the emulator's live views, run by hand (not in CI):
//   build/linux/tests/benchmarks/screen_render_benchmark
// A window redraws the screen about 60 times a second, so a frame has under 17 ms; RenderScreen
// of the plug-ins' lines at 960x540 is meant to take a small part of that.
#include <benchmark/benchmark.h>

#include <vector>

#include "brake_control/brake_lamp_loop.h"
#include "clock_overlay/clock_loop.h"
#include "shared/screen_renderer/screen_picture.h"

namespace {

using tarquel::screen::ScreenLine;

// The two plug-ins' lines as they draw them with their default settings: the clock in the top
// right corner, HaltGlimmer's ON message at the bottom centre.
const std::vector<ScreenLine> kPluginLines{
    tarquel::screen::DrawnLine("~g~Game Clock: ~y~07:05", kClockScale, kClockCentred, 0.89f, 0.01f),
    tarquel::screen::DrawnLine(kOnText, kNotificationScale, kNotificationCentred, kNotificationX, kNotificationY),
};

// range(0) by range(1) pixels, with the plug-ins' lines or with none (the background alone).
void RenderScreenPluginLines(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(tarquel::screen::RenderScreen(kPluginLines, width, height));
}
BENCHMARK(RenderScreenPluginLines)
    ->Args({960, 540})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The same into one image kept from frame to frame, as a window would.
void RenderScreenPluginLinesIntoOneImage(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  tarquel::screen::ScreenImage image;
  for (auto _ : state) {
    tarquel::screen::RenderScreen(kPluginLines, width, height, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(RenderScreenPluginLinesIntoOneImage)->Args({960, 540})->Unit(benchmark::kMicrosecond);

void RenderScreenBackgroundOnly(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(tarquel::screen::RenderScreen({}, width, height));
}
BENCHMARK(RenderScreenBackgroundOnly)->Args({960, 540})->Unit(benchmark::kMicrosecond);

// The terminal view's grid, at a console's size.
void ScreenCellsPluginLines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tarquel::screen::ScreenCells(kPluginLines, 80, 24));
}
BENCHMARK(ScreenCellsPluginLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
