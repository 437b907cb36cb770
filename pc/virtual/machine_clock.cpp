/*
 * Gives the machine its time in nanoseconds, either virtual, moved on only by advance_ns, or real,
 * taken from the steady clock with pauses left out. ticks_in_ns turns such a time into BIOS ticks.
 */
#include "pc/virtual/machine_clock.h"

namespace pc {

MachineClock::MachineClock(ClockMode mode)
    : mode_(mode), start_(std::chrono::steady_clock::now()) {}

std::uint64_t MachineClock::now_ns() const {
  if (mode_ == ClockMode::virtual_time) {
    return virtual_ns_;
  }
  // While paused, real time stands at the moment of the pause.
  const auto now = paused_ ? paused_at_ : std::chrono::steady_clock::now();
  const auto elapsed = now - start_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void MachineClock::advance_ns(std::uint64_t ns) {
  if (mode_ == ClockMode::virtual_time) {
    virtual_ns_ += ns;
  }
}

void MachineClock::pause() {
  if (!paused_) {
    paused_ = true;
    paused_at_ = std::chrono::steady_clock::now();
  }
}

void MachineClock::resume() {
  if (paused_) {
    paused_ = false;
    // The time spent paused never happened for the machine.
    start_ += std::chrono::steady_clock::now() - paused_at_;
  }
}

std::uint64_t ticks_in_ns(std::uint64_t ns) {
  // ns * 1193182 would overflow 64 bits after about 178 days; split it.
  constexpr std::uint64_t ns_per_second = 1'000'000'000;
  const std::uint64_t seconds = ns / ns_per_second;
  const std::uint64_t rest_ns = ns % ns_per_second;
  // Whole seconds give whole periods, so the split loses nothing: 1.5 s is 1193182 + 596591
  // periods.
  const std::uint64_t periods = seconds * timer_hz + rest_ns * timer_hz / ns_per_second;
  return periods / timer_periods_per_tick;
}

}  // namespace pc
