// The work of the window's own keys that write files: F12 saves the screen
// as mode13-NNNN.png, F9 starts and stops a recording into mode13-NNNN.gif
// (the first free number in the current folder). Each says on stderr what
// it did.
#pragma once

#include <cstdint>
#include <memory>

#include "host/desktop/gif_recorder.h"

namespace pc {
class Machine;
}

namespace host {

// The screen as an indexed PNG; false (and a line on stderr) on failure.
bool save_screenshot(pc::Machine& machine);

class RecordingSwitch {
 public:
  RecordingSwitch() = default;
  RecordingSwitch(const RecordingSwitch&) = delete;
  RecordingSwitch& operator=(const RecordingSwitch&) = delete;
  ~RecordingSwitch() { stop(); }

  // Starts a recording, or finishes the one under way.
  void toggle();
  // Finishes the recording under way, if any.
  void stop();
  [[nodiscard]] bool recording() const { return recorder_ != nullptr; }

  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns);

 private:
  std::unique_ptr<GifRecorder> recorder_;
};

}  // namespace host
