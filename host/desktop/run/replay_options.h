// --replay: the log read, checked against the program that is to run it,
// and its tick count and frame rate made the run's.
#pragma once

#include <optional>
#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/input_log.h"

namespace host {

// Reads options.replay into `log` and sets options.ticks and options.fps
// from it. The one line to say when the log cannot be used (unreadable,
// malformed, made by another program or version, or run at another tick
// count or frame rate than the command line asks for); nothing when it can.
[[nodiscard]] std::optional<std::string> read_replay(Options& options, InputLog& log);

}  // namespace host
