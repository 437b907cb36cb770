// The work of the window's own keys that write files: F12 saves the screen
// as mode13-NNNN.png, F9 starts and stops a recording into mode13-NNNN.gif
// (or .mp4, .webm, .mkv, .apng: the format of the recording settings; the
// first free number in the current folder). Each says on stderr what
// it did, and gives the same words back for the window to show. A number
// is not free when its name leads to one of the run's own
// outputs (--screenshot, --record, --dump), which may not exist yet.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/output_path.h"
#include "host/desktop/files/recorder.h"
#include "host/desktop/files/screen_files.h"

namespace pc {
class Machine;
}

namespace host {

// Where the run's own outputs lead.
[[nodiscard]] std::vector<OutputTarget> run_outputs(const Options& options);

// The screen as an indexed PNG that names the run it came from (`origin`);
// what was said on stderr, for the window to show too.
// With `speak` false nothing is said on stderr (the terminal, drawing on
// it, says it later).
// `folder` is where it goes (empty: the current folder).
[[nodiscard]] std::string save_screenshot(pc::Machine& machine, const PictureOrigin& origin,
                                          std::span<const OutputTarget> taken = {},
                                          bool speak = true, const std::string& folder = {});

class RecordingSwitch {
 public:
  // `settings` for every recording (first_frame is given at each start).
  explicit RecordingSwitch(std::vector<OutputTarget> taken = {}, RecordingSettings settings = {})
      : taken_(std::move(taken)), settings_(std::move(settings)) {}
  RecordingSwitch(const RecordingSwitch&) = delete;
  // Whether what it does is said on stderr (else only given back).
  void set_speaking(bool speak) { speak_ = speak; }
  // The folder recordings go in (empty: the current folder).
  void set_folder(std::string folder) { folder_ = std::move(folder); }
  RecordingSwitch& operator=(const RecordingSwitch&) = delete;
  ~RecordingSwitch() { stop(); }

  // Starts a recording whose first frame is the run's frame `next_frame`,
  // or finishes the one under way; what was said on stderr.
  std::string toggle(std::uint64_t next_frame);
  // Finishes the recording under way, if any; what was said.
  std::string stop();
  [[nodiscard]] bool recording() const { return recorder_ != nullptr; }
  // The recording under way; null when there is none.
  [[nodiscard]] const Recorder* recorder() const { return recorder_.get(); }

  // A recording that cannot be written ends here; what was said, or
  // nothing.
  std::string frame_drawn(pc::Machine& machine, std::uint64_t now_ns);

 private:
  std::vector<OutputTarget> taken_;
  RecordingSettings settings_;
  bool speak_ = true;
  std::string folder_;
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace host
