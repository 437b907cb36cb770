// The demonstration as a whole: set-up, one frame, and a long headless run.
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "bench/program_tables.h"
#include "demo/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/run/run.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace {

// Escape held from the start: set-up and exactly one frame.
void BM_SetUpAndOneFrame(benchmark::State& state) {
  pc::Machine& machine = bench_support::bench_machine();
  for (auto _ : state) {
    machine.boot({.tick_count = 12345});
    machine.keyboard().receive(pc::scan::escape);
    benchmark::DoNotOptimize(demo::main());
  }
}
BENCHMARK(BM_SetUpAndOneFrame)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
  bench_support::ProgramTables::built();
  float clock = 1000.0F;
  for (auto _ : state) {
    demo::draw_frame(demo::compute_frame_params(clock));
    clock += 1.0F;
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_FrameParams(benchmark::State& state) {
  float clock = 1000.0F;
  for (auto _ : state) {
    benchmark::DoNotOptimize(demo::compute_frame_params(clock));
    clock += 1.0F;
  }
}
BENCHMARK(BM_FrameParams);

// What `mode13 --headless --fps max --frames 10000` does, in process.
void BM_HeadlessRun10000Frames(benchmark::State& state) {
  host::Options options;
  options.headless = true;
  options.frames = 10000;
  options.ticks = 12345;
  options.fps.reset();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::run(options, demo::main));
  }
  state.counters["frames/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRun10000Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
