// The screenshots of chosen frames (--screenshot FILE --at N): each PNG is
// written into its temporary as frame N is handed over, and keeps its name
// only when the run finishes its outputs, as every other output does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "host/frame_sink.h"

namespace host {

class FrameShots final : public FrameSink {
 public:
  // `origin` names the run in every PNG; its frames become each shot's own.
  FrameShots(const std::vector<FrameShot>& shots, PictureOrigin origin);

  // Opens every temporary; false, with the cause in error(), when one
  // cannot be.
  [[nodiscard]] bool open();
  [[nodiscard]] const std::string& error() const { return error_; }

  // Frame N is the one drawn when the program polls the keyboard the Nth
  // time. A pass made again from boot (a step back in the window) takes its
  // shots again.
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;

  // Renames every shot to its name; false, with the first cause in `error`
  // (a frame past the run's `last_frame`, a write that failed), when one is
  // not: its temporary goes.
  [[nodiscard]] bool finish(std::uint64_t last_frame, std::string& error);

 private:
  struct Shot {
    FrameShot asked;
    std::unique_ptr<OutputFile> file;
    bool taken = false;
  };
  std::vector<Shot> shots_;
  PictureOrigin origin_;
  std::string error_;
};

}  // namespace host
