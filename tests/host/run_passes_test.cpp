// Going back in a run's time: each frame a run lands on after going back
// is the one a straight run of that many frames ends on, whether the pass
// went on from a kept point or from boot; the kept points after a step
// back serve again, until new input makes them another run's.
#include "host/run_passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/run/fast_keeping.h"
#include "host/headless_host.h"
#include "tests/host/time_travel_support.h"

namespace {

using test_support::TravellingHost;

constexpr std::uint32_t ticks = 12345;
constexpr std::uint64_t spacing = 32;

struct Landed {
  std::vector<std::uint8_t> video;
  std::vector<std::uint8_t> dac;
  std::uint64_t clock_ns = 0;
  std::uint64_t polls = 0;
};

Landed landed(pc::Machine& machine) {
  return {.video = {machine.video_memory().begin(), machine.video_memory().end()},
          .dac = {machine.dac().levels().begin(), machine.dac().levels().end()},
          .clock_ns = machine.clock().now_ns(),
          .polls = machine.moment().keyboard_polls};
}

// `--headless --frames N`: the straight run.
Landed straight(int (*program)(), std::uint64_t frames) {
  pc::BoundMachine machine({.tick_count = ticks});
  host::HeadlessHost front_end(static_cast<std::uint32_t>(frames), TravellingHost::fps, {},
                               nullptr);
  machine.attach(&front_end);
  static_cast<void>(program());
  machine.attach(nullptr);
  return landed(machine);
}

unsigned helpers_now = 0;
int fast_program() {
  return fast::main_with_helpers(helpers_now);
}

struct Travel {
  std::string name;
  std::vector<std::uint64_t> plan;
  std::optional<std::uint64_t> from;  // the kept frame the last pass went on from
};

// One frame back from around the points (K = 32): before the first, on
// one, after one, on the second; 100 back; back, forward past points kept
// before, and back among those.
const std::vector<Travel> travels = {
    {"K back to K - 1: before any point, from boot", {32, 31}, std::nullopt},
    {"K + 1 back to K: on a point", {33, 32}, 32},
    {"K + 2 back to K + 1", {34, 33}, 32},
    {"2K + 1 back to 2K", {65, 64}, 64},
    {"300 back to 200", {300, 200}, 192},
    {"back, forward again, back among the points kept before", {300, 150, 250, 249}, 224},
};

class StepBack : public ::testing::TestWithParam<unsigned> {};

TEST_P(StepBack, LandsOnTheFrameAStraightRunGivesFromTheLastPointBeforeIt) {
  helpers_now = GetParam();
  const host::Keeping keeping{
      .program = host::fast_keeping, .helpers = GetParam(), .spacing = spacing};
  for (const Travel& travel : travels) {
    SCOPED_TRACE(travel.name);
    TravellingHost front_end(travel.plan);
    host::RunPasses passes(front_end, {.tick_count = ticks}, {}, &keeping);
    test_support::run_all_passes(passes, fast_program);
    EXPECT_EQ(passes.started_from(), travel.from);
    EXPECT_GE(front_end.passes(), 2);
    const Landed got = landed(passes.machine());
    const Landed want = straight(fast_program, travel.plan.back());
    EXPECT_EQ(got.polls, want.polls);
    EXPECT_EQ(got.clock_ns, want.clock_ns);
    EXPECT_TRUE(got.dac == want.dac);
    EXPECT_TRUE(got.video == want.video);
  }
}

INSTANTIATE_TEST_SUITE_P(Helpers, StepBack, ::testing::Values(0U, 2U));

// A front end that refuses the point at the frame asked for gets the one
// before it, or boot; it lands on the straight run's frame all the same.
TEST(StepBackRefused, APointRefusedGivesWayToTheOneBeforeIt) {
  helpers_now = 0;
  const host::Keeping keeping{.program = host::fast_keeping, .helpers = 0, .spacing = spacing};
  const std::vector<Travel> refused = {
      {"2K + 1 back to 2K: from K", {65, 64}, 32},
      {"K + 1 back to K: no point before, from boot", {33, 32}, std::nullopt},
      {"2K + 2 back to 2K + 1: the point at 2K, not refused", {66, 65}, 64},
  };
  for (const Travel& travel : refused) {
    SCOPED_TRACE(travel.name);
    TravellingHost front_end(travel.plan);
    front_end.refuse_the_frame_asked();
    host::RunPasses passes(front_end, {.tick_count = ticks}, {}, &keeping);
    test_support::run_all_passes(passes, fast_program);
    EXPECT_EQ(passes.started_from(), travel.from);
    const Landed got = landed(passes.machine());
    const Landed want = straight(fast_program, travel.plan.back());
    EXPECT_EQ(got.polls, want.polls);
    EXPECT_EQ(got.clock_ns, want.clock_ns);
    EXPECT_TRUE(got.video == want.video);
  }
}

// The literal procedures keep no points: every pass is from boot, and lands
// as exactly.
TEST(StepBackPlain, TheLiteralProceduresAreMadeAgainFromBoot) {
  for (const std::vector<std::uint64_t>& plan :
       {std::vector<std::uint64_t>{33, 32}, std::vector<std::uint64_t>{70, 20, 40, 39}}) {
    TravellingHost front_end(plan);
    host::RunPasses passes(front_end, {.tick_count = ticks}, {}, nullptr);
    test_support::run_all_passes(passes, demo::main);
    EXPECT_EQ(passes.started_from(), std::nullopt);
    EXPECT_EQ(passes.points(), nullptr);
    const Landed got = landed(passes.machine());
    const Landed want = straight(demo::main, plan.back());
    EXPECT_TRUE(got.video == want.video);
    EXPECT_TRUE(got.dac == want.dac);
  }
}

// The echo program's pictures follow its input.
using Keys = std::map<std::pair<int, std::uint64_t>, std::uint8_t>;

Landed echo_straight(const std::vector<std::uint64_t>& frames_with_a_key, std::uint64_t frames) {
  Keys keys;
  for (const std::uint64_t frame : frames_with_a_key) {
    keys[{0, frame}] = 0x1E;
  }
  TravellingHost front_end({frames}, keys);
  host::RunPasses passes(front_end, {.tick_count = ticks}, {}, nullptr);
  test_support::run_all_passes(passes, test_support::echo::main);
  return landed(passes.machine());
}

TEST(StepBackWithInput, TheInputAfterAStepBackIsGivenAgainUntilNewInputComes) {
  const host::Keeping keeping{.program = test_support::echo::keeping, .spacing = spacing};
  struct Case {
    std::string name;
    std::vector<std::uint64_t> plan;
    Keys keys;
    std::vector<std::uint64_t> straight_keys;  // the frames of the keys the run ends with
    std::optional<std::uint64_t> from;
  };
  const std::vector<Case> cases = {
      {"back before a key, then on past it: the key comes again, the points after it serve",
       {100, 50, 90, 89},
       {{{0, 70}, 0x1E}},
       {70},
       64},
      {"back before a key, a new key: the old one is gone, and the points after the new one",
       {100, 50, 90, 89},
       {{{0, 70}, 0x1E}, {{1, 60}, 0x1E}},
       {60},
       64},
      {"a new key where no replay is left: the points after it go",
       {100, 80, 97, 96},
       {{{1, 90}, 0x1E}},
       {90},
       96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TravellingHost front_end(c.plan, c.keys);
    host::RunPasses passes(front_end, {.tick_count = ticks}, {}, &keeping);
    test_support::run_all_passes(passes, test_support::echo::main);
    EXPECT_EQ(passes.started_from(), c.from);
    const Landed got = landed(passes.machine());
    const Landed want = echo_straight(c.straight_keys, c.plan.back());
    EXPECT_TRUE(got.video == want.video);
    EXPECT_EQ(got.polls, want.polls);
    // A straight run with no key draws something else: the key matters.
    EXPECT_FALSE(echo_straight({}, c.plan.back()).video == got.video);
  }
}

}  // namespace
