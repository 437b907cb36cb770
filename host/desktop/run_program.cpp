#include "host/desktop/run_program.h"

#include <sched.h>

#include <algorithm>
#include <string>

#include "host/desktop/command_line.h"
#include "host/desktop/run.h"

namespace mode13 {

namespace {

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

// Beyond four threads the program's own thread is the slower side.
constexpr unsigned default_max_threads = 4;

// The cores this process may run on (taskset, cgroups' cpusets).
unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

// A headless run is unpaced: its fast path may use the other cores.
unsigned helpers_for(const host::Options& options) {
  if (!options.headless) {
    return 0;
  }
  const unsigned threads =
      options.threads ? *options.threads : std::min(usable_cores(), default_max_threads);
  return threads - 1;
}

// host::run takes a plain entry point.
int (*fast_entry)(unsigned) = nullptr;
unsigned fast_helpers = 0;
int run_fast() {
  return fast_entry(fast_helpers);
}

}  // namespace

int run_program(int argc, char** argv, Program program) {
  return run_program(argc, argv, program, ProgramInfo{});
}

int run_program(int argc, char** argv, Program program, const ProgramInfo& info) {
  const host::Identity identity = host::program_identity(
      text(info.name), text(info.version), text(info.summary), argc > 0 ? argv[0] : nullptr);
  const host::Parsed parsed = host::parse_command_line(argc, argv, identity);
  if (parsed.exit_status) {
    return *parsed.exit_status;
  }
  std::optional<host::ProgramFailure> failure;
  if (info.failure_status) {
    failure = host::ProgramFailure{*info.failure_status, text(info.failure_message)};
  }
  if (info.fast_program != nullptr && !parsed.options.plain) {
    fast_entry = info.fast_program;
    fast_helpers = helpers_for(parsed.options);
    return host::run(parsed.options, run_fast, failure);
  }
  return host::run(parsed.options, program, failure);
}

}  // namespace mode13
