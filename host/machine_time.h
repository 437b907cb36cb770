// How the machine's emulated time moves: one rule for every front end, so
// that a program, a tick count and a number of frames give the same files
// headless, in the window, in the terminal and on the page. Only how fast
// the frames come differs; that is the pacer's (frame_pacing.h).
//
//   a frame        the program's keyboard poll ends a frame: the clock moves
//                  on to 1/fps after the end of the frame before, unless the
//                  program's own waits for the display have already carried
//                  it further. So a program that waits for the retrace and
//                  then polls takes one refresh a frame, not two.
//   a status read  a read of the display status while the program waits for
//                  the retrace: one scan line.
//   a key wait     as long as the front end waits for the user (headless: one
//                  frame while frames remain).
#pragma once

#include <cstdint>

#include "pc/virtual/machine_clock.h"

namespace host {

class MachineTime {
 public:
  static constexpr std::uint64_t ns_per_second = 1'000'000'000;

  explicit MachineTime(std::uint32_t fps) : frame_ns_(ns_per_second / fps) {}

  [[nodiscard]] std::uint64_t frame_ns() const { return frame_ns_; }

  // The program has drawn a frame and looks at the keyboard.
  void frame_done(pc::MachineClock& clock);
  // A run gone on from a kept frame (host/kept_points.h) makes that frame's
  // keyboard poll again: the next frame_done is no new frame and moves
  // nothing.
  void poll_again() { again_ = true; }
  // The program reads the display status while it waits for the retrace.
  static void status_read(pc::MachineClock& clock);
  // The machine waited `ns` for the user, with no frame drawn.
  static void waited(pc::MachineClock& clock, std::uint64_t ns) { clock.advance_ns(ns); }

 private:
  std::uint64_t frame_ns_;
  std::uint64_t last_frame_ns_ = 0;  // the end of the last frame (boot: 0)
  bool again_ = false;
};

}  // namespace host
