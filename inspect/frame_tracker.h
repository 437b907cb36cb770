// Which frame is on screen, and what the demonstration drew it from that it
// keeps to itself: the frame clock (a local of its loop) and the generator's
// state at the frame's start.
//
//   FrameTracker frames(ticks);              // the BIOS tick count at boot
//   frames.frame_drawn(toolkit::random_state());   // at each keyboard poll
//   demo::compute_frame_params(frames.clock());
//
// Set-up seeds the generator with the tick count, draws the heat field's
// 126 source bytes and then the clock; each frame draws, then polls. So the
// generator at a poll is where the next frame starts, and the clock moves on
// by 1.0 in single precision a frame.
#pragma once

#include <cstdint>

namespace inspect {

class FrameTracker {
 public:
  explicit FrameTracker(std::uint32_t ticks);

  // At the keyboard poll after a frame, with the generator's state then.
  void frame_drawn(std::uint32_t generator_state);
  // The run has gone on from a point kept at the poll after frame `frames`,
  // the generator's state then: the clock is followed there frame by frame,
  // so the frames after it are known; that frame's own starting state is
  // not (0).
  void skip_to(std::uint64_t frames, std::uint32_t generator_state);

  // Frames drawn so far (0 before the first poll).
  [[nodiscard]] std::uint64_t frames() const { return frames_; }
  // The clock and the generator's starting state of the last frame drawn.
  [[nodiscard]] float clock() const { return clock_; }
  [[nodiscard]] std::uint32_t start_state() const { return start_state_; }

 private:
  std::uint64_t frames_ = 0;
  float clock_ = 0.0F;
  std::uint32_t start_state_ = 0;
  float next_clock_ = 0.0F;
  std::uint32_t next_start_state_ = 0;
};

// One step of the demonstration's generator: state * 129 + 0x361962E9.
constexpr std::uint32_t generator_step(std::uint32_t state) {
  return state * 129U + 0x361962E9U;
}

}  // namespace inspect
