#ifdef MODE13_HAVE_WINDOW

#include "host/frame_pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t ms = 1'000'000;
constexpr std::uint64_t second = 1000 * ms;

TEST(ClockPacer, UnpacedNeverWaits) {
  host::ClockPacer pacer(host::ClockPacer::unpaced);
  for (const std::uint64_t now : {5 * ms, 6 * ms, 6 * ms, 900 * ms}) {
    EXPECT_EQ(pacer.due(now * 3, now), now);
  }
}

// The machine's clock shown in real time from the first call on, whatever
// came before it: a frame that runs late is made up by the ones after it,
// and a machine that has run ahead (a wait for the display) is held back.
TEST(ClockPacer, TheMachineIsShownInRealTimeFromTheFirstCall) {
  host::ClockPacer pacer;
  struct Step {
    std::uint64_t machine;
    std::uint64_t now;
    std::uint64_t until;
  };
  const Step steps[] = {
      {14 * ms, 500 * ms, 500 * ms},  // the first: the schedule starts here
      {24 * ms, 502 * ms, 510 * ms}, {34 * ms, 513 * ms, 520 * ms},
      {44 * ms, 531 * ms, 531 * ms},  // late: no wait...
      {54 * ms, 533 * ms, 540 * ms},  // ...and the next is due on the old schedule
      {74 * ms, 540 * ms, 560 * ms},  // the machine waited for the display meanwhile
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now / ms);
    EXPECT_EQ(pacer.due(step.machine, step.now), step.until);
  }
}

// Slow motion: four host seconds a machine second, the machine's own clock
// unchanged; a change of pace starts the schedule from where it stands.
TEST(ClockPacer, SlowMotionStretchesTheHostsTimeOnly) {
  host::ClockPacer pacer;
  EXPECT_EQ(pacer.due(0, 100 * ms), 100 * ms);
  EXPECT_EQ(pacer.due(10 * ms, 101 * ms), 110 * ms);
  pacer.set_slowdown(4);
  EXPECT_EQ(pacer.due(20 * ms, 120 * ms), 120 * ms);
  EXPECT_EQ(pacer.due(30 * ms, 121 * ms), 160 * ms);
  EXPECT_EQ(pacer.due(40 * ms, 170 * ms), 200 * ms);
}

TEST(ClockPacer, FarBehindOrRestartedStartsTheScheduleAfresh) {
  host::ClockPacer pacer;
  EXPECT_EQ(pacer.due(0, 0), 0U);
  const std::uint64_t stall = 10 * ms + host::ClockPacer::max_lag_ns + 1;
  EXPECT_EQ(pacer.due(10 * ms, stall), stall);
  EXPECT_EQ(pacer.due(20 * ms, stall + 1 * ms), stall + 10 * ms);
  pacer.restart();  // a pause of a second: not made up
  EXPECT_EQ(pacer.due(30 * ms, stall + second), stall + second);
  EXPECT_EQ(pacer.due(40 * ms, stall + second), stall + second + 10 * ms);
}

// A 70 Hz machine on a 60 Hz display: every refresh shows a frame, none
// shows two.
TEST(PresentSchedule, OnePresentForEachRefresh) {
  host::PresentSchedule presents(second / 60);
  int shown = 0;
  for (std::uint64_t frame = 0; frame < 70; ++frame) {
    shown += presents.due(frame * second / 70) ? 1 : 0;
  }
  EXPECT_EQ(shown, 60);
}

TEST(PresentSchedule, SlowerFramesAreAllShown) {
  host::PresentSchedule presents(second / 60);
  for (std::uint64_t frame = 0; frame < 30; ++frame) {
    EXPECT_TRUE(presents.due(frame * second / 30)) << frame;
  }
}

TEST(PresentSchedule, ASecondCallInTheSameRefreshIsNotDue) {
  host::PresentSchedule presents(16 * ms);
  EXPECT_TRUE(presents.due(33 * ms));
  EXPECT_FALSE(presents.due(40 * ms));
  EXPECT_TRUE(presents.due(48 * ms));
}

TEST(PresentSchedule, ARefreshOfZeroIsAlwaysDue) {
  host::PresentSchedule presents(0);
  EXPECT_TRUE(presents.due(1));
  EXPECT_TRUE(presents.due(1));
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW
