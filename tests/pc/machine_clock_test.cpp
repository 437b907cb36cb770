#include "pc/virtual/machine_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A paused real-time clock stands still however long the pause lasts, and
// goes on from where it stood: the pause never happened for the machine.
TEST(MachineClock, RealTimeStandsStillWhilePausedAndGoesOnFromThere) {
  pc::MachineClock clock(pc::ClockMode::real_time);
  clock.pause();
  EXPECT_TRUE(clock.paused());
  const std::uint64_t stood = clock.now_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(clock.now_ns(), stood);
  clock.pause();  // a second pause changes nothing
  EXPECT_EQ(clock.now_ns(), stood);
  clock.resume();
  EXPECT_FALSE(clock.paused());
  const std::uint64_t after = clock.now_ns();
  EXPECT_GE(after, stood);
  // The 50 ms of the pause are not counted (a generous bound: the test's
  // own steps take microseconds).
  EXPECT_LT(after - stood, 40'000'000U);
}

TEST(MachineClock, VirtualTimeMovesOnlyWhenAdvancedPausedOrNot) {
  pc::MachineClock clock(pc::ClockMode::virtual_time);
  clock.advance_ns(1000);
  clock.pause();
  EXPECT_EQ(clock.now_ns(), 1000U);
  clock.resume();
  clock.advance_ns(500);
  EXPECT_EQ(clock.now_ns(), 1500U);
}

}  // namespace
