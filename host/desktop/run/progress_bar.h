// The progress of a headless run on stderr, while stderr is a terminal:
// frames done out of N, frames a second, time left. The line is redrawn in
// place with \r at most ten times a second and cleared at the end, so that it
// leaves nothing behind in the terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/frame_sink.h"

namespace host {

struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  double frames_per_second = 0.0;  // 0: not known yet
};

// The bar's line, without \r or newline, cut to fit `line`:
//   [#########...........]  233/700 frames  141.3 fps  0:03 left
// Returns the number of characters written.
std::size_t format_progress(const Progress& progress, std::span<char> line);

class ProgressBar final : public FrameSink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration redraw_interval = std::chrono::milliseconds(100);

  // Shows nothing unless `enabled` (stderr is a terminal).
  ProgressBar(std::uint64_t total_frames, bool enabled);

  // The machine's clock is of no use here: headless, it is virtual, and the
  // bar tells how fast this machine goes.
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  // Clears the bar's line.
  void finish();

 private:
  void draw(Clock::time_point now);

  std::uint64_t total_;
  bool enabled_;
  std::uint64_t done_ = 0;
  Clock::time_point first_frame_{};
  Clock::time_point drawn_{};
  std::size_t shown_chars_ = 0;  // on the terminal now
  std::array<char, 128> line_{};
};

}  // namespace host
