// The machine's emulated time, the rule every front end keeps: frames of
// 1/fps, unless the program's own waits for the display carried the clock
// further; a status read one scan line.
#include "host/machine_time.h"

#include <gtest/gtest.h>

#include "host/headless_host.h"
#include "pc/virtual/crt_timing.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/keyboard.h"
#include "toolkit/vga.h"

namespace {

constexpr std::uint64_t frame_70 = 14'285'714;  // 1/70 s, rounded down

TEST(MachineTime, AFrameLastsOneFrameFromTheEndOfTheOneBefore) {
  pc::MachineClock clock;
  host::MachineTime time(70);
  EXPECT_EQ(time.frame_ns(), frame_70);
  struct Step {
    std::uint64_t waited_ns;  // the program's own time in the frame
    std::uint64_t end_ns;     // when the frame ends
  };
  const Step steps[] = {
      {0, frame_70},                     // no wait: one frame
      {0, 2 * frame_70},                 //
      {frame_70 - 1, 3 * frame_70},      // a wait shorter than the frame
      {frame_70, 4 * frame_70},          // exactly the frame
      {frame_70 + 5, 5 * frame_70 + 5},  // longer: the frame ends where it stands
      {0, 6 * frame_70 + 5},             // and the next frame counts from there
      {3 * frame_70, 9 * frame_70 + 5},  //
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.end_ns);
    host::MachineTime::waited(clock, step.waited_ns);
    time.frame_done(clock);
    EXPECT_EQ(clock.now_ns(), step.end_ns);
  }
}

TEST(MachineTime, AStatusReadIsAScanLine) {
  pc::MachineClock clock;
  host::MachineTime::status_read(clock);
  host::MachineTime::status_read(clock);
  EXPECT_EQ(clock.now_ns(), 2 * pc::line_ns);
}

// A program that waits for the retrace right after each keyboard poll (as
// examples/fade does) takes one refresh a frame: 140 frames are 2 s of
// machine time, and each frame starts on a refresh. (It took two refreshes
// a frame when every poll added a whole frame to a clock the wait had
// already carried to the retrace.)
int retrace_then_poll() {
  toolkit::set_video_mode(1);
  for (;;) {
    toolkit::wait_retrace();
    if (toolkit::poll_scancode() == 0) {
      return 0;
    }
  }
}

TEST(MachineTime, WaitingForTheRetraceThenPollingTakesOneRefreshAFrame) {
  for (const std::uint32_t frames : {1U, 2U, 140U}) {
    SCOPED_TRACE(frames);
    test_support::FreshMachine machine;
    host::HeadlessHost headless(frames, 70, {}, nullptr);
    machine.attach(&headless);
    EXPECT_EQ(retrace_then_poll(), 0);
    machine.attach(nullptr);
    EXPECT_EQ(headless.polls(), frames);
    // The last frame ends at the refresh after its retrace.
    EXPECT_EQ(machine.clock().now_ns(), frames * pc::refresh_ns);
  }
}

}  // namespace
