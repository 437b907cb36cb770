/*
 * Loads the input log, then compares it with the program and the command line, returning a message
 * at the first mismatch. The log and options.ticks may already be changed when a later check
 * fails.
 */
#include "host/desktop/run/replay_options.h"

#include <variant>

#include "host/desktop/files/input_log_file.h"

namespace host {

std::optional<std::string> read_replay(Options& options, InputLog& log) {
  std::variant<InputLog, std::string> loaded = load_input_log(options.replay);
  if (auto* error = std::get_if<std::string>(&loaded)) {
    return std::move(*error);
  }
  log = std::get<InputLog>(std::move(loaded));
  if (const std::optional<InputLogFault> fault =
          check_input_log_maker(log, options.name, options.software)) {
    return options.replay + ":" + std::to_string(fault->line) + ": " + fault->fault;
  }
  if (options.ticks && *options.ticks != log.ticks) {
    return "--ticks " + std::to_string(*options.ticks) + ", but " + options.replay +
           " was made at --ticks " + std::to_string(log.ticks);
  }
  options.ticks = log.ticks;
  // Headless with --fps max is let through whatever the log's rate, which then replaces it.
  // Elsewhere max counts as 0 and matches only a log made at 0.
  if (options.fps_given && !(options.headless && !options.fps) &&
      options.fps.value_or(0) != log.fps) {
    const std::string given = options.fps ? std::to_string(*options.fps) : "max";
    return "--fps " + given + ", but " + options.replay + " was made at --fps " +
           std::to_string(log.fps);
  }
  options.fps = log.fps;
  return std::nullopt;
}

}  // namespace host
