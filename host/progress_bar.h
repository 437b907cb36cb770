// The progress of a headless run on stderr, while stderr is a terminal:
// frames done out of N, frames a second, time left.
#pragma once

#include <cstdint>

#include "host/frame_sink.h"

namespace host {

class ProgressBar final : public FrameSink {
 public:
  // Shows nothing unless `enabled` (stderr is a terminal).
  ProgressBar(std::uint64_t total_frames, bool enabled);

  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  // Clears the bar's line.
  void finish();

 private:
  [[maybe_unused]] std::uint64_t total_;
  [[maybe_unused]] bool enabled_;
  std::uint64_t done_ = 0;
};

}  // namespace host
