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
  // One line: set-up time, frames drawn, frames a second (the program names
  // itself in front).
  [[nodiscard]] std::string summary() const;

 private:
  Clock::time_point start_{};
  Clock::time_point first_frame_{};
  Clock::time_point last_frame_{};
  std::uint64_t frames_ = 0;
};

}  // namespace host
