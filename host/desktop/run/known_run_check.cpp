/*
 * Replays runs with fixed settings and checks the SHA-256 of the final screen dump against the
 * expected one. check_known_runs chooses the runs and fills current, then self_check calls back
 * make_run and say_line, which are plain functions and can reach the program only through current.
 * It must therefore be set before self_check, and two checks cannot overlap.
 */
#include "host/desktop/run/known_run_check.h"

#include <array>
#include <cstdio>

#include "host/desktop/process/messages.h"
#include "host/headless_host.h"
#include "host/screen_image.h"
#include "host/self_check.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"

namespace host {

namespace {

// host::self_check takes plain functions: what they need, for one check.
struct Check {
  int (*program)() = nullptr;
  std::optional<int> failure_status;
  std::uint32_t fps = default_fps;
};
Check current;

bool make_run(const KnownRun& run, Sha256& sum) {
  HeadlessHost headless(run.frames, current.fps, {}, nullptr);
  pc::BoundMachine machine(
      {.tick_count = run.ticks, .mouse_installed = true, .clock = pc::ClockMode::virtual_time});
  machine.attach(&headless);
  const int status = current.program();
  machine.attach(nullptr);
  // A program that reports its failure status has no screen worth hashing, so the run fails
  // without adding to the sum.
  if (current.failure_status && status == *current.failure_status) {
    return false;
  }
  std::array<std::uint8_t, dump_bytes> dump{};
  dump_into({machine.video_memory().first(screen_bytes), machine.dac().levels()}, dump);
  sum.add(dump);
  return true;
}

void say_line(const char* line) {
  std::puts(line);
  std::fflush(stdout);  // a line as each run ends: the long one comes last
}

}  // namespace

int check_known_runs(const Options& options, std::span<const KnownRun> known, int (*program)(),
                     const std::optional<ProgramFailure>& failure) {
  // Ticks default to 0 here, not to the time of day as in an ordinary run, so that the same
  // command gives the same hash each time. sha256 borrows the text of options.expect.
  const KnownRun expected{.ticks = options.ticks.value_or(0),
                          .frames = options.frames.value_or(default_headless_frames),
                          .sha256 = options.expect.c_str()};
  const std::span<const KnownRun> runs = options.self_check ? known : std::span(&expected, 1);
  // Without --self-check there is always the one expected run, so this is reached only when the
  // program lists none.
  if (runs.empty()) {
    say(options.name, "--self-check: " + options.name +
                          " knows no runs to check (its ProgramInfo has no known_runs); "
                          "--expect SHA256 checks one");
    return exit_usage;
  }
  current = {.program = program,
             .failure_status = failure ? std::optional(failure->status) : std::nullopt,
             .fps = options.fps.value_or(default_fps)};
  const bool exact = self_check(runs, options.name.c_str(), make_run, say_line);
  return exact ? exit_ok : exit_failure;
}

}  // namespace host
