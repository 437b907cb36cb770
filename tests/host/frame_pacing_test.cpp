#ifdef MODE13_HAVE_WINDOW

#include "host/frame_pacing.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t ms = 1'000'000;
constexpr std::uint64_t second = 1000 * ms;

TEST(FramePacer, UnpacedNeverWaits) {
  host::FramePacer pacer(0);
  for (const std::uint64_t now : {5 * ms, 6 * ms, 6 * ms, 900 * ms}) {
    EXPECT_EQ(pacer.frame_done(now), now);
  }
}

// Frames of 10 ms from the first one on, whatever the set-up before it
// took; a frame that runs late is made up by the ones after it.
TEST(FramePacer, FramesAreDueOnAScheduleFromTheFirst) {
  host::FramePacer pacer(10 * ms);
  struct Step {
    std::uint64_t now;
    std::uint64_t until;
  };
  const Step steps[] = {
      {500 * ms, 500 * ms},  // the first frame: the schedule starts here
      {502 * ms, 510 * ms}, {513 * ms, 520 * ms}, {531 * ms, 531 * ms},  // late: no wait...
      {533 * ms, 540 * ms},  // ...and the next is due on the old schedule
      {540 * ms, 550 * ms},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now / ms);
    EXPECT_EQ(pacer.frame_done(step.now), step.until);
  }
}

TEST(FramePacer, FarBehindStartsTheScheduleAfresh) {
  host::FramePacer pacer(10 * ms);
  EXPECT_EQ(pacer.frame_done(0), 0U);
  const std::uint64_t stall = 10 * ms + host::FramePacer::max_lag_ns + 1;
  EXPECT_EQ(pacer.frame_done(stall), stall);
  EXPECT_EQ(pacer.frame_done(stall + 1 * ms), stall + 10 * ms);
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
