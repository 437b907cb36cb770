// The kept points themselves: which point serves a frame, what a point puts
// back, what it costs, and how the points thin out past their budget.
#include "host/kept_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "pc/ports.h"
#include "tests/host/time_travel_support.h"
#include "tests/support/fresh_machine.h"

namespace {

namespace echo = test_support::echo;

// Frames 1..frames, one poll each: one of the screen's first 16 blocks
// written with the frame's number before its poll (so most of the screen
// stays as it was), the program's state the number too, and the poll's end
// told to the points.
std::map<std::uint64_t, std::vector<std::uint8_t>> run_frames(pc::Machine& machine,
                                                              host::KeptPoints& points,
                                                              std::uint64_t frames) {
  std::map<std::uint64_t, std::vector<std::uint8_t>> screens;
  for (std::uint64_t frame = 1; frame <= frames; ++frame) {
    echo::sum = frame;
    std::fill_n(machine.video_memory().begin() + static_cast<std::ptrdiff_t>(frame % 16 * 64), 64,
                static_cast<std::uint8_t>(frame));
    static_cast<void>(machine.in8(pc::keyboard_data));
    points.poll_ended(machine, static_cast<std::size_t>(frame / 3));
    screens[frame] = {machine.video_memory().begin(), machine.video_memory().end()};
  }
  return screens;
}

TEST(KeptPoints, TheLastPointAtOrBeforeAFrameServesIt) {
  test_support::FreshMachine machine;
  host::KeptPoints points({.program = echo::keeping, .spacing = 4});
  static_cast<void>(run_frames(machine, points, 14));
  EXPECT_EQ(points.frames(), (std::vector<std::uint64_t>{4, 8, 12}));
  const std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> served = {
      {1, std::nullopt}, {3, std::nullopt}, {4, 4}, {7, 4}, {8, 8}, {11, 8}, {12, 12}, {99, 12}};
  for (const auto& [frame, point] : served) {
    const auto found = points.at_or_before(frame);
    EXPECT_EQ(found ? std::optional(found->frame) : std::nullopt, point) << frame;
  }
  EXPECT_EQ(points.at_or_before(11)->events, 8U / 3);
}

TEST(KeptPoints, APointPutsBackTheMachineAndTheProgramsStateOfItsFrame) {
  test_support::FreshMachine machine;
  host::KeptPoints points({.program = echo::keeping, .spacing = 5});
  const auto screens = run_frames(machine, points, 40);
  for (const std::uint64_t frame : {5U, 20U, 35U}) {
    test_support::FreshMachine other({.tick_count = 3});
    const auto state = points.restore(frame, other);
    EXPECT_TRUE(std::equal(other.video_memory().begin(), other.video_memory().end(),
                           screens.at(frame).begin()))
        << frame;
    std::uint64_t sum = 0;
    ASSERT_EQ(state.size(), sizeof sum);
    std::memcpy(&sum, state.data(), sizeof sum);
    EXPECT_EQ(sum, frame);
    // The frame's poll is to come again.
    EXPECT_EQ(other.moment().keyboard_polls, frame - 1);
    EXPECT_EQ(other.boot_ticks(), 0U);
  }
}

TEST(KeptPoints, APointKeepsOnlyWhatDiffersFromTheFirst) {
  test_support::FreshMachine machine;
  host::KeptPoints points({.program = echo::keeping, .spacing = 1});
  static_cast<void>(run_frames(machine, points, 101));
  ASSERT_EQ(points.count(), 101U);
  const std::size_t first = sizeof(pc::MachineState);
  // Each frame changed one block more than the first point had.
  const std::size_t each = (points.bytes() - first) / 100;
  EXPECT_LT(each, first / 20) << each;
}

TEST(KeptPoints, NewInputForgetsThePointsFromItsFrameOn) {
  test_support::FreshMachine machine;
  host::KeptPoints points({.program = echo::keeping, .spacing = 10});
  static_cast<void>(run_frames(machine, points, 60));
  const std::size_t bytes = points.bytes();
  points.forget_from(30);
  EXPECT_EQ(points.frames(), (std::vector<std::uint64_t>{10, 20}));
  EXPECT_LT(points.bytes(), bytes);
  points.forget_from(1);
  EXPECT_EQ(points.count(), 0U);
}

TEST(KeptPoints, PastTheBudgetThePointsFarBackThinOut) {
  test_support::FreshMachine machine;
  constexpr std::size_t budget = 400 * 1024;
  host::KeptPoints points({.program = echo::keeping, .spacing = 1, .budget_bytes = budget});
  constexpr std::uint64_t frames = 2000;
  static_cast<void>(run_frames(machine, points, frames));
  EXPECT_LE(points.bytes(), budget);
  const std::vector<std::uint64_t> kept = points.frames();
  ASSERT_LT(kept.size(), frames / 2);
  // Near the last frame every one; far back only the high powers of two's
  // multiples are left, so the gaps grow with the distance.
  for (std::uint64_t frame = frames - 64; frame <= frames; ++frame) {
    EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), frame)) << frame;
  }
  EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), 1024));
  EXPECT_FALSE(std::binary_search(kept.begin(), kept.end(), 1023));
  std::uint64_t widest_far = 0;
  for (std::size_t i = 1; i < kept.size() && kept[i] < frames / 2; ++i) {
    widest_far = std::max(widest_far, kept[i] - kept[i - 1]);
  }
  EXPECT_GT(widest_far, 8U);
}

}  // namespace
