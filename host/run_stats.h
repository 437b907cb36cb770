// What --stats reports: when the run started, when each frame ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host {

class RunStats {
 public:
  using Clock = std::chrono::steady_clock;

  void start() { start_ = Clock::now(); }
  void frame_done();

  [[nodiscard]] std::uint64_t frames() const { return frames_; }
  // One line (the program names itself in front): the tick count at boot, the set-up time (from
  // start() to the end of the first frame, as measured), frames drawn, and frames a second over the
  // frames after the first.
  [[nodiscard]] std::string summary(std::uint32_t ticks) const;

 private:
  Clock::time_point start_{};
  Clock::time_point first_frame_{};
  Clock::time_point last_frame_{};
  std::uint64_t frames_ = 0;
};

}  // namespace host
