// A frame of the fast path kept, and the run gone on from it on a machine
// put back as it was: the same frames after it as the straight run, with
// any number of helpers on either side.
#include "fast/snapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "fast/driver.h"
#include "pc/virtual/machine_state.h"
#include "tests/support/fresh_machine.h"

namespace {

constexpr std::uint8_t escape_make = 0x01;
constexpr std::uint64_t frame_ns = 14'285'714;

using Kept = std::array<std::uint8_t, fast::kept_frame_bytes>;

// A run's end, or a frame kept on the way: the machine, the fast path's state.
struct Held {
  std::unique_ptr<pc::MachineState> machine = std::make_unique<pc::MachineState>();
  Kept frame{};
  bool kept = false;
};

// Moves the clock a frame a poll, keeps frame `keep` and ends the run at
// frame `end`, keeping that one too. Going on from a kept frame, the poll
// of that frame comes again first: it is no new frame.
class KeepingHost final : public pc::Host {
 public:
  KeepingHost(std::uint64_t keep, std::uint64_t end) : keep_(keep), end_(end) {}

  void go_on_from(std::uint64_t frame) {
    polls_ = frame - 1;
    again_ = true;
  }

  void keyboard_poll(pc::Machine& machine) override {
    ++polls_;
    if (!again_) {
      machine.clock().advance_ns(frame_ns);
    }
    again_ = false;
    if (polls_ == keep_) {
      hold(machine, at_keep);
    }
    if (polls_ == end_) {
      hold(machine, at_end);
      machine.keyboard().receive(escape_make);
    }
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& machine) override { pc::answer_with_escape(machine); }

  Held at_keep;
  Held at_end;

 private:
  void hold(pc::Machine& machine, Held& held) const {
    machine.save(*held.machine);
    // Gone on from, the poll is made again: it counts once.
    --held.machine->devices.moment.keyboard_polls;
    held.kept = fast::keep_frame(polls_, held.frame);
  }

  std::uint64_t polls_ = 0;
  std::uint64_t keep_;
  std::uint64_t end_;
  bool again_ = false;
};

// The frame kept, the helpers of the straight run and of the one gone on.
class KeptFrame : public ::testing::TestWithParam<std::tuple<std::uint64_t, unsigned, unsigned>> {};

TEST_P(KeptFrame, GoingOnFromItGivesTheStraightRunsFrames) {
  const auto [keep, straight_helpers, resumed_helpers] = GetParam();
  const std::uint64_t end = keep + 25;  // past the pipeline's first frames alone
  KeepingHost straight(keep, end);
  // Alive while the run goes on on another: nothing may still reach it.
  test_support::FreshMachine first({.tick_count = 12345});
  first.attach(&straight);
  EXPECT_EQ(fast::main_with_helpers(straight_helpers), 0);
  first.attach(nullptr);
  const std::vector<std::uint8_t> first_screen(first.video_memory().begin(),
                                               first.video_memory().end());
  ASSERT_TRUE(straight.at_keep.kept);
  ASSERT_TRUE(straight.at_end.kept);

  KeepingHost resumed(0, end);
  resumed.go_on_from(keep);
  {
    // Another tick count at boot: all the machine knows comes from the point.
    test_support::FreshMachine machine({.tick_count = 99});
    machine.restore(*straight.at_keep.machine);
    machine.attach(&resumed);
    EXPECT_EQ(fast::resume(straight.at_keep.frame, resumed_helpers), 0);
    machine.attach(nullptr);
  }
  ASSERT_TRUE(resumed.at_end.kept);
  EXPECT_TRUE(std::equal(first_screen.begin(), first_screen.end(), first.video_memory().begin()));
  const pc::MachineState& want = *straight.at_end.machine;
  const pc::MachineState& got = *resumed.at_end.machine;
  EXPECT_TRUE(got.video_memory == want.video_memory);
  EXPECT_TRUE(std::equal(got.devices.dac.levels().begin(), got.devices.dac.levels().end(),
                         want.devices.dac.levels().begin()));
  EXPECT_EQ(got.devices.moment, want.devices.moment);
  EXPECT_EQ(got.devices.clock.now_ns(), want.devices.clock.now_ns());
  // The frame number, the clock, the generator and the heat field.
  EXPECT_TRUE(resumed.at_end.frame == straight.at_end.frame);
  // The kept frame is not the end's: the run went on.
  EXPECT_FALSE(straight.at_keep.frame == straight.at_end.frame);
}

// Frame 1; the last frames alone before helpers start (16) and the first
// after; one further on. Helpers on either side, or none.
INSTANTIATE_TEST_SUITE_P(FramesAndHelpers, KeptFrame,
                         ::testing::Values(std::tuple{1U, 0U, 0U}, std::tuple{15U, 0U, 2U},
                                           std::tuple{16U, 2U, 0U}, std::tuple{17U, 2U, 2U},
                                           std::tuple{40U, 3U, 1U}, std::tuple{41U, 1U, 3U}));

TEST(KeptFrame, NothingIsKeptWithNoRunUnderWay) {
  Kept kept{};
  EXPECT_FALSE(fast::keep_frame(10, kept));
}

}  // namespace
