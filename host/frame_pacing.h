// When the window front end sleeps and when it presents, on the host's
// steady clock in nanoseconds. Pure arithmetic, so it can be tested without
// waiting.
#pragma once

#include <cstdint>

namespace host {

// Paces the emulated machine to one frame every `frame_ns` (0: unpaced).
// The schedule starts with the first frame (the set-up before it is no
// frame); later frames are due on it, so a late frame is made up by the
// next ones, but a machine that falls far behind starts the schedule afresh
// rather than racing to catch up.
class FramePacer {
 public:
  static constexpr std::uint64_t max_lag_ns = 100'000'000;

  explicit FramePacer(std::uint64_t frame_ns) : frame_ns_(frame_ns) {}

  // A frame has just been drawn at `now_ns`: until when to sleep (`now_ns`
  // when there is no need).
  std::uint64_t frame_done(std::uint64_t now_ns);
  // The next frame starts the schedule afresh (after a pause: the time the
  // machine stood still is not made up).
  void restart() { started_ = false; }

 private:
  std::uint64_t frame_ns_;
  std::uint64_t due_ns_ = 0;
  bool started_ = false;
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
