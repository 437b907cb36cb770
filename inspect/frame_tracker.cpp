#include "inspect/frame_tracker.h"

namespace inspect {

namespace {
// init_heat_field's draws, before the clock's.
constexpr int heat_source_draws = 126;
}  // namespace

FrameTracker::FrameTracker(std::uint32_t ticks) {
  std::uint32_t state = ticks;
  for (int i = 0; i < heat_source_draws; ++i) {
    state = generator_step(state);
  }
  state = generator_step(state);
  next_start_state_ = state;
  // As the program divides it: exactly, then rounded to single precision.
  next_clock_ = static_cast<float>(static_cast<double>(state) / 65536.0);
}

void FrameTracker::skip_to(std::uint64_t frames, std::uint32_t generator_state) {
  // The frame loop's additions, one a frame: past 2^24 a sum rounds, so no
  // multiplication would do.
  for (; frames_ < frames; ++frames_) {
    clock_ = next_clock_;
    next_clock_ = clock_ + 1.0F;
  }
  start_state_ = 0;
  next_start_state_ = generator_state;
}

void FrameTracker::frame_drawn(std::uint32_t generator_state) {
  ++frames_;
  clock_ = next_clock_;
  start_state_ = next_start_state_;
  next_clock_ = clock_ + 1.0F;
  next_start_state_ = generator_state;
}

}  // namespace inspect
