#include "host/desktop/run/ending.h"

#include <algorithm>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/process/stop_signals.h"

namespace host {

namespace {

bool any(const std::array<bool, output_kinds>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(), [](bool b) { return b; });
}

std::string stopped_line(int signal, std::uint64_t frames, bool any_written) {
  return std::string("stopped by ") + signal_name(signal) + " after " + std::to_string(frames) +
         (frames == 1 ? " frame" : " frames") +
         (any_written ? "; the files not finished were removed" : "; no file written");
}

// A shell sees only the low 8 bits of an exit status, so 256 would look like
// success: a status outside 0..255 is a failure of its own.
bool fits_a_byte(int status) {
  return status >= 0 && status <= 255;
}

}  // namespace

bool finishes_outputs(RunEnd::How how) {
  return how == RunEnd::How::finished;
}

Ending decide_ending(const RunEnd& end) {
  using How = RunEnd::How;
  Ending ending;
  for (const RunEnd::Failure& failure : end.failures) {
    if (!failure.while_stopping) {
      ending.lines.push_back(failure.line);
    }
  }
  // A stop signal ends any run that it reached before the files had their
  // names: what was written stays, the rest is removed.
  if (end.signal != 0 && end.how != How::no_front_end && end.how != How::no_standard_streams &&
      end.how != How::bad_replay) {
    ending.kept = end.written;
    ending.lines.push_back(stopped_line(end.signal, end.frames, any(end.written)));
    ending.status = signal_exit_status(end.signal);
    return ending;
  }
  switch (end.how) {
    case How::bad_replay: ending.status = exit_usage; return ending;
    case How::no_standard_streams:
    case How::outputs_unopened:
    case How::no_front_end:
    case How::program_failed:
    case How::stopped:  // (always with a signal; without one to name, as a failure)
      ending.status = exit_failure;
      return ending;
    case How::recording_failed:
      // The other files would not hold the frame asked for: none is written.
      if (end.stats) {
        ending.lines.push_back(*end.stats);
      }
      ending.status = exit_failure;
      return ending;
    case How::finished: break;
  }
  ending.kept = end.written;
  if (end.stats) {
    ending.lines.push_back(*end.stats);
  }
  if (!end.failures.empty() || !end.shown) {
    ending.status = exit_failure;
  } else if (!fits_a_byte(end.status)) {
    ending.lines.push_back("the program ended with status " + std::to_string(end.status) +
                           ", outside 0..255");
    ending.status = exit_failure;
  } else {
    ending.status = end.status;
  }
  return ending;
}

}  // namespace host
