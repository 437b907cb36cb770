// The work of the window's own keys that write files: F12 saves the screen
// as mode13-NNNN.png, F9 starts and stops a recording into mode13-NNNN.gif
// (the first free number in the current folder). Each says on stderr what
// it did. A number is not free when its name leads to one of the run's own
// outputs (--screenshot, --record, --dump), which may not exist yet.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "host/desktop/command_line.h"
#include "host/desktop/gif_recorder.h"
#include "host/desktop/output_path.h"

namespace pc {
class Machine;
}

namespace host {

// Where the run's own outputs lead.
[[nodiscard]] std::vector<OutputTarget> run_outputs(const Options& options);

// The screen as an indexed PNG; false (and a line on stderr) on failure.
bool save_screenshot(pc::Machine& machine, std::span<const OutputTarget> taken = {});

class RecordingSwitch {
 public:
  explicit RecordingSwitch(std::vector<OutputTarget> taken = {}) : taken_(std::move(taken)) {}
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
  std::vector<OutputTarget> taken_;
  std::unique_ptr<GifRecorder> recorder_;
};

}  // namespace host
