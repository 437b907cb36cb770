// The libretro core in the tests' own frontend: a frame (retro_run, with the
// hand-over to the program's thread and back and the picture through the
// DAC), saving a state, and loading one saved after N frames, which runs the
// program again from boot to frame N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tests/libretro/retro_frontend.h"

namespace {

using libretro_test::Frontend;

const Frontend::Options options = {{"mode13_ticks", "12345"}};

void BM_Frame(benchmark::State& state) {
  Frontend f(MODE13_CORE, options);
  if (!f.ok()) {
    state.SkipWithError(f.error().c_str());
    return;
  }
  for (auto _ : state) {
    f.run(1);
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_SaveState(benchmark::State& state) {
  Frontend f(MODE13_CORE, options);
  if (!f.ok()) {
    state.SkipWithError(f.error().c_str());
    return;
  }
  f.run(100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.save());
  }
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  Frontend f(MODE13_CORE, options);
  if (!f.ok()) {
    state.SkipWithError(f.error().c_str());
    return;
  }
  f.run(static_cast<unsigned>(state.range(0)));
  const std::vector<std::uint8_t> saved = f.save();
  for (auto _ : state) {
    if (!f.load(saved)) {
      state.SkipWithError("the state did not load");
      return;
    }
  }
}
BENCHMARK(BM_LoadState)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
