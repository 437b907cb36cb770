// When a paced front end sleeps and when it presents, on the host's
// steady clock in nanoseconds. Pure arithmetic, so it can be tested without
// waiting.
#pragma once

#include <cstdint>

namespace host {

// Keeps the emulated machine in step with the host: the machine's clock is
// shown on the host's at a pace (1: real time; 4: slow motion, four host
// seconds a machine second; unpaced: as fast as it goes). The machine's own
// time never changes with the pace, so neither do the pictures or the files.
// A machine that falls far behind (a stall, a host too slow for the pace)
// starts the schedule afresh from where it stands rather than racing to
// catch up; so does one just resumed from a pause.
class ClockPacer {
 public:
  static constexpr std::uint64_t max_lag_ns = 100'000'000;
  static constexpr std::uint32_t unpaced = 0;

  explicit ClockPacer(std::uint32_t slowdown = 1) : slowdown_(slowdown) {}

  // The machine's clock stands at `machine_ns` and the host's at `now_ns`:
  // until when (host time) to sleep; `now_ns` when there is no need.
  std::uint64_t due(std::uint64_t machine_ns, std::uint64_t now_ns);
  // The next call starts the schedule afresh (after a pause: the time the
  // machine stood still is not made up).
  void restart() { started_ = false; }
  // Host nanoseconds a machine nanosecond, or `unpaced`; the schedule
  // starts afresh.
  void set_slowdown(std::uint32_t slowdown) {
    slowdown_ = slowdown;
    restart();
  }
  [[nodiscard]] std::uint32_t slowdown() const { return slowdown_; }

 private:
  std::uint32_t slowdown_;
  bool started_ = false;
  std::uint64_t host_origin_ns_ = 0;
  std::uint64_t machine_origin_ns_ = 0;
};

// At most one present for each refresh of the display: the display's time
// is cut into refresh slots and a present is due in each new slot.
class PresentSchedule {
 public:
  explicit PresentSchedule(std::uint64_t refresh_ns) : refresh_ns_(refresh_ns) {}

  // True, once, for the first call in each refresh slot (always, for a
  // refresh of 0).
  bool due(std::uint64_t now_ns);

 private:
  std::uint64_t refresh_ns_;
  std::uint64_t last_slot_ = ~std::uint64_t{0};
};

}  // namespace host
