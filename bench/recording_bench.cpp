// A whole recording, as `mode13 --headless --ticks 12345 --frames 700
// --record show.EXT` makes it: the run alone, then the run recorded in each
// format, in real time (the encoders work on threads of their own). The
// file's size is the counter "bytes". Then 7,000 frames recorded every one
// into a GIF (`--frames 7000 --every-frame --record show.gif --threads N`)
// on 1, 2, 4, 8 and one thread a core, five times each: the best and the
// median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/recording_format.h"
#include "host/desktop/run/run.h"
#include "host/run_program.h"

namespace {

constexpr std::array<const char*, 6> extensions = {"", ".gif", ".mp4", ".webm", ".mkv", ".apng"};

void BM_Record700Frames(benchmark::State& state) {
  const std::string extension = extensions[static_cast<std::size_t>(state.range(0))];
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("mode13-recording-bench-" + std::to_string(::getpid()) + extension);
  if (!extension.empty() && !host::format_built(*host::format_of_path(path.string()))) {
    state.SkipWithError("a build without video");
    return;
  }
  state.SetLabel(extension.empty() ? "no recording" : extension);
  host::Options options;
  options.headless = true;
  options.ticks = 12345;
  options.frames = 700;
  options.record = extension.empty() ? "" : path.string();
  for (auto _ : state) {
    if (host::run(options, demo::main) != host::exit_ok) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  if (!extension.empty()) {
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
  }
}
BENCHMARK(BM_Record700Frames)
    ->DenseRange(0, static_cast<int>(extensions.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_Record7000EveryFrame(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("mode13-recording-bench-" + std::to_string(::getpid()) + ".gif");
  // As mode13 itself runs it: on the fast path, the threads from --threads.
  std::vector<std::string> words = {"mode13",        "--headless", "--ticks",
                                    "12345",         "--frames",   "7000",
                                    "--every-frame", "--threads",  std::to_string(state.range(0)),
                                    "--record",      path.string()};
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  for (auto _ : state) {
    if (mode13::run_program(static_cast<int>(words.size()), argv.data(), demo::main,
                            {.name = "mode13", .fast_program = fast::main_with_helpers}) !=
        host::exit_ok) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_Record7000EveryFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("best",
                        [](const std::vector<double>& v) {
                          return *std::min_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

}  // namespace
