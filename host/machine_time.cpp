/*
 * Carries the clock forward to each frame's due time, measured from the last frame's end.
 */
#include "host/machine_time.h"

#include "pc/virtual/crt_timing.h"

namespace host {

void MachineTime::frame_done(pc::MachineClock& clock) {
  if (again_) {
    again_ = false;
    last_frame_ns_ = clock.now_ns();
    return;
  }
  const std::uint64_t due_ns = last_frame_ns_ + frame_ns_;
  const std::uint64_t now_ns = clock.now_ns();
  // With a 100 ns frame last ended at 500, 530 moves to 600; 650 stays.
  if (now_ns < due_ns) {
    clock.advance_ns(due_ns - now_ns);
  }
  last_frame_ns_ = clock.now_ns();
}

void MachineTime::status_read(pc::MachineClock& clock) {
  clock.advance_ns(pc::line_ns);
}

}  // namespace host
