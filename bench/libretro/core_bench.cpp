// The libretro core in the tests' own frontend: a frame (retro_run, with the
// hand-over to the program's thread and back and the picture through the
// DAC), saving a state, and loading one saved after N frames:
//
//   BM_LoadState          the state's point put back and the program gone on
//                         from it (a state this process saved)
//   BM_LoadStateFromBoot  the same state with its seal spoiled, as a state of
//                         another process is: its input replayed from boot to
//                         frame N (every load did so before states held points)
//
//   build/release/bench/libretro_bench --benchmark_filter=Load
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

// Saved after `frames`; `unsealed`: as another process's state.
void load_state(benchmark::State& state, bool unsealed) {
  Frontend f(MODE13_CORE, options);
  if (!f.ok()) {
    state.SkipWithError(f.error().c_str());
    return;
  }
  f.run(static_cast<unsigned>(state.range(0)));
  std::vector<std::uint8_t> saved = f.save();
  if (saved.size() < 64) {
    state.SkipWithError("the state was not saved");
    return;
  }
  if (unsealed) {
    saved[48] ^= 0x01;  // the seal
  }
  for (auto _ : state) {
    if (!f.load(saved)) {
      state.SkipWithError("the state did not load");
      return;
    }
  }
}

void BM_LoadState(benchmark::State& state) {
  load_state(state, false);
}
BENCHMARK(BM_LoadState)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_LoadStateFromBoot(benchmark::State& state) {
  load_state(state, true);
}
BENCHMARK(BM_LoadStateFromBoot)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
