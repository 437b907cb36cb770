// What a front end's title says: the program's name, or what the run is
// doing (paused at which frame, how fast it is shown, recording into which
// file and how far). The window puts it in its title bar; the terminal in
// the terminal's title, which tmux shows as the pane's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct RunTitle {
  std::string_view name;  // the program's
  bool paused = false;
  std::uint64_t frame = 0;  // the frame shown
  bool fast_forward = false;
  bool slow_motion = false;
  std::string_view record;  // --record's file, or empty
  std::uint64_t record_frames = 0;
  std::string_view recording;  // what F9 records into, or empty
  std::uint64_t recording_frames = 0;
};

// "mode13 - paused at frame 412 (F5 resumes, F10 steps)".
[[nodiscard]] std::string run_title(const RunTitle& run);

// The bytes that set a terminal's title to `title`, made printable first:
// a file name in it must not end the sequence or start another.
[[nodiscard]] std::string terminal_title(std::string_view title);

}  // namespace host
