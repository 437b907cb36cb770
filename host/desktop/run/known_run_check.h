// --self-check and --expect: runs made headless in this process, each
// dump's SHA-256 set beside a known one (host/self_check.h), a line each on
// standard output and a verdict.
#pragma once

#include <optional>
#include <span>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/run/run.h"
#include "host/known_runs.h"

namespace host {

// Exit status 0 when every run drew what is known, 1 when one did not; 2
// when there is nothing to check (--self-check for a program that knows no
// runs).
[[nodiscard]] int check_known_runs(const Options& options, std::span<const KnownRun> known,
                                   int (*program)(), const std::optional<ProgramFailure>& failure);

}  // namespace host
