// The machine clock: how much emulated time has passed since power-on.
//
// Virtual (headless runs and tests): time moves only when a front end
// advances it, so nothing depends on the speed of the host machine and every
// wait ends. Real (the window): time follows the host's steady clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "pc/bios_data.h"

namespace pc {

enum class ClockMode : std::uint8_t { virtual_time, real_time };

class MachineClock {
 public:
  explicit MachineClock(ClockMode mode = ClockMode::virtual_time);

  [[nodiscard]] ClockMode mode() const { return mode_; }
  // Nanoseconds of emulated time since power-on.
  [[nodiscard]] std::uint64_t now_ns() const;
  // Moves virtual time on; real time moves by itself and ignores this.
  void advance_ns(std::uint64_t ns);
  // Real time stops while paused (a front end's pause: the tick count and
  // the display's retrace stand still) and goes on from where it stood.
  // Virtual time moves only when advanced anyway.
  void pause();
  void resume();
  [[nodiscard]] bool paused() const { return paused_; }

 private:
  ClockMode mode_;
  std::uint64_t virtual_ns_ = 0;
  std::chrono::steady_clock::time_point start_;
  bool paused_ = false;
  std::chrono::steady_clock::time_point paused_at_;
};

// Whole BIOS ticks in `ns` nanoseconds.
[[nodiscard]] std::uint64_t ticks_in_ns(std::uint64_t ns);

}  // namespace pc
