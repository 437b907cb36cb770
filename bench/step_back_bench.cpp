// What a step back costs in the window: the run made again from boot to the
// frame before, unshown, on the window's one thread (the fast path with no
// helpers), with the input of the run given back by the replay. Frames
// 10^4, 10^5 and 10^6 of the demonstration.
//
//   build/release/bench/step_back_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "fast/driver.h"
#include "host/headless_host.h"
#include "host/input_replay.h"
#include "pc/virtual/machine_binding.h"

namespace {

void BM_RunAgainToFrame(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    pc::BoundMachine machine({.tick_count = 12345});
    host::HeadlessHost front_end(frames, 70, {}, nullptr);
    host::InputRecorder recorder(machine);
    host::ReplayHost replay(front_end, std::vector<host::InputEvent>{});
    host::RecordingHost recording(replay, recorder);
    machine.set_input_tap(&recorder);
    machine.attach(&recording);
    benchmark::DoNotOptimize(fast::main());
    machine.attach(nullptr);
    machine.set_input_tap(nullptr);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunAgainToFrame)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
