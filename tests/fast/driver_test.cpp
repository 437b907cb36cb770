// fast::main against demo::main: the same requests of the machine (ports,
// interrupts, memory reads, in the same order), the same screen, DAC and
// generator state at the end, and the same number of keyboard polls.
#include "fast/driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "demo/driver.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"

namespace {

constexpr std::uint8_t escape_make = 0x01;

// Holds Escape down from the Nth poll on.
class CountingHost final : public pc::Host {
 public:
  explicit CountingHost(std::size_t frames) : frames_(frames) {}
  void keyboard_poll(pc::Machine& machine) override {
    if (++polls == frames_) {
      machine.keyboard().receive(escape_make);
    }
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override {}
  std::size_t polls = 0;

 private:
  std::size_t frames_;
};

struct ProgramRun {
  std::vector<pc::TraceEvent> trace;
  std::vector<std::uint8_t> video;
  std::vector<std::uint8_t> dac;
  std::uint32_t state = 0;
  std::size_t polls = 0;
  int status = -1;
};

ProgramRun run(const std::function<int()>& program, std::uint32_t ticks, std::size_t frames) {
  test_support::FreshMachine machine({.tick_count = ticks});
  CountingHost host(frames);
  machine.attach(&host);
  machine.trace().enable(true);
  ProgramRun r;
  r.status = program();
  machine.trace().enable(false);
  machine.attach(nullptr);
  r.trace = machine.trace().events();
  machine.trace().clear();
  r.video.assign(machine.video_memory().begin(), machine.video_memory().end());
  r.dac.assign(machine.dac().levels().begin(), machine.dac().levels().end());
  r.state = toolkit::random_state();
  r.polls = host.polls;
  return r;
}

// Tick counts, and the helper threads beside the program's own.
class FastDriver : public ::testing::TestWithParam<std::tuple<std::uint32_t, unsigned>> {};

TEST_P(FastDriver, SameMachineRequestsAndPicturesAsTheLiteralDriver) {
  constexpr std::size_t frames = 200;
  const auto [ticks, helpers] = GetParam();
  const ProgramRun literal = run(demo::main, ticks, frames);
  const ProgramRun fast_run =
      run([h = helpers] { return fast::main_with_helpers(h); }, ticks, frames);
  EXPECT_EQ(fast_run.status, literal.status);
  EXPECT_EQ(fast_run.polls, frames);
  EXPECT_EQ(literal.polls, frames);
  EXPECT_EQ(fast_run.state, literal.state);
  EXPECT_TRUE(fast_run.dac == literal.dac);
  EXPECT_TRUE(fast_run.video == literal.video);
  EXPECT_GT(literal.trace.size(), frames);  // a poll a frame, at least
  ASSERT_EQ(fast_run.trace.size(), literal.trace.size());
  for (std::size_t i = 0; i < fast_run.trace.size(); ++i) {
    ASSERT_EQ(fast_run.trace[i], literal.trace[i]) << "request " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(TicksAndHelpers, FastDriver,
                         ::testing::Combine(::testing::Values(0U, 0xC0000000U, 0xFFFFFFFFU),
                                            ::testing::Values(0U, 1U, 3U, 9U)));

TEST(FastDriverEscape, EscapeHeldAtTheStartDrawsOneFrame) {
  for (const unsigned helpers : {0U, 3U}) {
    const ProgramRun fast_run = run([helpers] { return fast::main_with_helpers(helpers); }, 7, 1);
    EXPECT_EQ(fast_run.status, demo::exit_escape);
    EXPECT_EQ(fast_run.polls, 1U);
  }
}

}  // namespace
