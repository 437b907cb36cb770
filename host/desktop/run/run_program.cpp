/*
 * Turns a command line and a ProgramInfo into one run and its exit status. Parsing may end it at
 * once; otherwise the literal or the fast program is chosen, and then either the known runs are
 * checked or host::run is called. The fast program takes an argument that host::run cannot pass,
 * so its entry point and helper count wait in file-level variables that run_fast reads.
 */
#include "host/run_program.h"

#include <optional>
#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/command_line/config_options.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/run/known_run_check.h"
#include "host/desktop/run/run.h"
#include "host/desktop/run/threads.h"

namespace mode13 {

namespace {

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

// host::run takes a plain entry point.
int (*fast_entry)(unsigned) = nullptr;
// Both variables must be set before run_fast is called, and they hold one program at a time for
// the whole process.
unsigned fast_helpers = 0;
int run_fast() {
  return fast_entry(fast_helpers);
}

}  // namespace

int run_with_info(int argc, char** argv, Program program, const ProgramInfo& info) {
  const host::Identity identity =
      host::program_identity(text(info.name), text(info.version), text(info.summary),
                             argc > 0 ? argv[0] : nullptr, info.fast_program != nullptr);
  host::Parsed parsed = host::parse_with_config(argc, argv, identity);
  if (parsed.exit_status) {
    return *parsed.exit_status;
  }
  for (const std::string& warning : parsed.warnings) {
    host::say(parsed.options.name, warning);
  }
  if (!parsed.options.stages.empty() && info.inspector == nullptr) {
    host::say(parsed.options.name, "--stages: " + parsed.options.name + " has no stages to show");
    return host::exit_usage;
  }
  std::optional<host::ProgramFailure> failure;
  if (info.failure_status) {
    // text() turns a null message into an empty string, as a std::string may not be built from
    // null.
    failure = host::ProgramFailure{*info.failure_status, text(info.failure_message)};
  }
  Program chosen = program;
  std::optional<host::Keeping> keeping;
  if (info.fast_program != nullptr && !parsed.options.plain) {
    fast_entry = info.fast_program;
    // One thread is the program's own: 4 threads leave 3 helpers, and a run that is not headless
    // gets 1 thread, so none.
    fast_helpers = host::run_threads(parsed.options) - 1;
    chosen = run_fast;
    if (info.fast_keeping != nullptr) {
      keeping = host::Keeping{.program = *info.fast_keeping, .helpers = fast_helpers};
    }
  }
  // Placed after the choice above, so the check runs the same program a normal run would, fast
  // unless plain was asked for.
  if (parsed.options.self_check || !parsed.options.expect.empty()) {
    return host::check_known_runs(parsed.options, info.known_runs, chosen, failure);
  }
  // Settings that last: F12's and F9's folder, and the window's look
  // remembered for the next run.
  host::WindowLooks looks;
  // Headless runs skip this, so an unusable capture folder cannot stop them.
  if (!parsed.options.headless) {
    host::Result<std::string> folder = host::capture_folder(parsed.options);
    if (!folder) {
      host::say(parsed.options.name, folder.error());
      return host::exit_failure;
    }
    parsed.options.capture_dir = folder.take();
    parsed.options.looks = &looks;
  }
  const int status =
      host::run(parsed.options, chosen, failure, info.inspector, keeping ? &*keeping : nullptr);
  // Reached whatever status the run returned; looks is declared outside the block above so that
  // the pointer in the options stays valid until here.
  host::remember_window_look(parsed.options, looks);
  return status;
}

}  // namespace mode13
