#include "host/desktop/window/run_title.h"

#include "host/desktop/process/messages.h"

namespace host {

std::string run_title(const RunTitle& run) {
  std::string title(run.name);
  if (run.paused) {
    title += " - paused at frame " + std::to_string(run.frame) + " (F5 resumes, F10 steps)";
  }
  if (run.fast_forward) {
    title += " - fast forward (F4)";
  } else if (run.slow_motion) {
    title += " - slow motion 1/4 (Shift+F4)";
  }
  if (!run.record.empty()) {
    // --record: the whole run, every frame drawn so far.
    title += " - recording " + std::string(run.record) + ", " + std::to_string(run.record_frames) +
             " frames";
  }
  if (!run.recording.empty()) {
    title += " - recording " + std::string(run.recording) + ", " +
             std::to_string(run.recording_frames) + " frames (F9 stops)";
  }
  return title;
}

std::string terminal_title(std::string_view title) {
  // OSC 2 ends at BEL; printable() leaves no control character, C1 control
  // or stray byte that a terminal could take for the sequence's end.
  return "\x1b]2;" + printable(title) + "\x07";
}

}  // namespace host
