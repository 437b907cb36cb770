// One run: boot the machine, start the chosen front end, run the program,
// finish the files. Returns the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/program_keeping.h"
#include "host/stage_inspector.h"
#include "host/ticks_since_midnight.h"

namespace host {

// A status with which the program says that it could not do its work.
struct ProgramFailure {
  int status;
  std::string message;  // "out of memory"
};

// `program` runs on the machine. Returns its status, or 1 when a file
// cannot be written or the program ends with `failure`'s status (then no file
// is written and its message is said). `inspector` (may be null) shows the
// program's stages for --stages. `keeping` (may be null): how the program
// keeps points of its run, so that the window goes back from the last one
// instead of from boot.
[[nodiscard]] int run(const Options& given, int (*program)(),
                      const std::optional<ProgramFailure>& failure = std::nullopt,
                      StageInspector* inspector = nullptr, const Keeping* keeping = nullptr);

}  // namespace host
