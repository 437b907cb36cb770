// What a step back costs in the window, on the window's one thread (the
// fast path with no helpers), with the input of the run given back by the
// replay:
//
//   BM_RunAgainToFrame        the run made again from boot to the frame
//                             (a program that keeps no points)
//   BM_StepBackFromKeptPoint  after a run to frame N that kept its points
//                             as the window does (one every 1024 frames),
//                             a step back to N - 1: a new machine, the last
//                             point at or before it put back, the frames
//                             from there made again; best and median of the
//                             steps, and the memory the points took
//
// N = 10^4, 10^5, 10^6, and 999,424 (= 976 x 1024), whose step back makes
// the most frames again: 1023, from the point at 998,400.
//
//   build/release/bench/step_back_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "fast/driver.h"
#include "host/desktop/run/fast_keeping.h"
#include "host/headless_host.h"
#include "host/input_replay.h"
#include "host/machine_time.h"
#include "host/run_passes.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine_binding.h"

namespace {

constexpr std::uint32_t ticks = 12345;
constexpr std::uint32_t fps = 70;

void BM_RunAgainToFrame(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    pc::BoundMachine machine({.tick_count = ticks});
    host::HeadlessHost front_end(frames, fps, {}, nullptr);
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

// Runs to frame `frames`, then steps back to the frame before, again and
// again: each pass lands there and asks to be made again.
class SteppingHost final : public pc::Host {
 public:
  explicit SteppingHost(std::uint64_t frames) : target_(frames) {}

  void keyboard_poll(pc::Machine& machine) override {
    ++polls_;
    time_.frame_done(machine.clock());
    if (rerun_to_ == 0 && polls_ == target_) {
      rerun_to_ = target_ == frames_first_ ? target_ - 1 : target_;
      machine.set_input_tap(nullptr);
    }
    if (rerun_to_ != 0) {
      machine.keyboard().receive(pc::scan::escape);
    }
  }
  void retrace_poll(pc::Machine& machine) override {
    host::MachineTime::status_read(machine.clock());
  }
  void wait_for_key(pc::Machine& machine) override { pc::answer_with_escape(machine); }
  [[nodiscard]] std::uint64_t rerun_to() const override { return rerun_to_; }
  void rerun() override {
    target_ = rerun_to_;
    rerun_to_ = 0;
    polls_ = 0;
    time_ = host::MachineTime(fps);
  }
  [[nodiscard]] bool rerun_from(std::uint64_t frame) override {
    rerun();
    polls_ = frame - 1;
    time_.poll_again();
    return true;
  }

 private:
  std::uint64_t target_;
  std::uint64_t frames_first_ = target_;
  std::uint64_t polls_ = 0;
  std::uint64_t rerun_to_ = 0;
  host::MachineTime time_{fps};
};

// The run there is not timed, and may take helpers; the steps back take
// none, as in the window.
unsigned first_pass_helpers = 3;
int first_pass() {
  return fast::main_with_helpers(first_pass_helpers);
}

void BM_StepBackFromKeptPoint(benchmark::State& state) {
  const auto frames = static_cast<std::uint64_t>(state.range(0));
  const host::Keeping keeping{.program = host::fast_keeping, .helpers = 0};
  SteppingHost front_end(frames);
  host::RunPasses passes(front_end, {.tick_count = ticks}, {}, &keeping);
  static_cast<void>(passes.run_pass(first_pass));
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!passes.next_pass()) {
      state.SkipWithError("the run did not go back");
      break;
    }
    benchmark::DoNotOptimize(passes.run_pass(first_pass));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    seconds.push_back(took.count());
    state.SetIterationTime(took.count());
  }
  if (seconds.empty() || !passes.started_from()) {
    state.SkipWithError("no kept point served");
    return;
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["best_ms"] = seconds.front() * 1e3;
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
  state.counters["from_frame"] = static_cast<double>(*passes.started_from());
  state.counters["frames_again"] = static_cast<double>(frames - 1 - *passes.started_from());
  state.counters["points"] = static_cast<double>(passes.points()->count());
  state.counters["kept_MiB"] = static_cast<double>(passes.points()->bytes()) / (1 << 20);
}
BENCHMARK(BM_StepBackFromKeptPoint)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(999'424)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);

}  // namespace
