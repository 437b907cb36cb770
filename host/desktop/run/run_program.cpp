#include "host/desktop/run/run_program.h"

#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/run/run.h"
#include "host/desktop/run/threads.h"

namespace mode13 {

namespace {

std::string text(const char* value) {
  return value != nullptr ? value : "";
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
  for (const std::string& warning : parsed.warnings) {
    host::say(parsed.options.name, warning);
  }
  std::optional<host::ProgramFailure> failure;
  if (info.failure_status) {
    failure = host::ProgramFailure{*info.failure_status, text(info.failure_message)};
  }
  if (info.fast_program != nullptr && !parsed.options.plain) {
    fast_entry = info.fast_program;
    fast_helpers = host::run_threads(parsed.options) - 1;
    return host::run(parsed.options, run_fast, failure);
  }
  return host::run(parsed.options, program, failure);
}

}  // namespace mode13
