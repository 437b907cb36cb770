// The generator's accepted states drawn ahead, against rand_below called
// one draw at a time: every state, and the state left behind.
#include "fast/draws.h"

#include <gtest/gtest.h>

#include <vector>

#include "fast/kernels.h"
#include "toolkit/random.h"

namespace {

struct Case {
  std::uint32_t seed;
  std::uint32_t bound;
  std::size_t count;
};

// Seeds at the edges of the two acceptance limits (2^31 and 0xC0000000),
// bounds whose limit rejects one state in four, half, none but one, and
// counts around the vector paths' blocks of 8 and 32.
const Case cases[] = {
    {0, 0x60000, 24576},
    {0xBFFFFFFF, 0x60000, 24576},
    {0xC0000000, 0x60000, 24576},
    {0xFFFFFFFF, 0x60000, 24576},
    {12345, 0x60000, 1},
    {12345, 0x60000, 7},
    {12345, 0x60000, 8},
    {12345, 0x60000, 9},
    {12345, 0x60000, 31},
    {12345, 0x60000, 32},
    {12345, 0x60000, 33},
    {0x7FFFFFFF, 16, 126},
    {0x80000000, 16, 126},
    {0, 16, 126},
    {0xFFFFFFFF, 0xFFFFFFFF, 1000},
    {1, 1, 1000},
    {0xC0000000, 0x80000000, 999},
};

std::vector<const fast::Kernels*> kernel_sets() {
  std::vector<const fast::Kernels*> sets{&fast::plain_kernels(), &fast::serial_kernels()};
  if (fast::avx2_kernels() != nullptr) {
    sets.push_back(fast::avx2_kernels());
  }
  return sets;
}

TEST(DrawStates, EveryStateAndTheStateLeftBehindAsRandBelowLeavesThem) {
  for (const fast::Kernels* k : kernel_sets()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << k->name << " seed " << c.seed << " bound " << c.bound
                                      << " count " << c.count);
      toolkit::seed_random(c.seed);
      std::vector<std::uint32_t> expected(c.count);
      for (std::uint32_t& s : expected) {
        toolkit::rand_below(c.bound);
        s = toolkit::random_state();
      }
      const std::uint32_t top = c.bound << std::countl_zero(c.bound);
      std::vector<std::uint32_t> drawn(c.count + fast::state_slack);
      const std::uint32_t left = k->draw_states(c.seed, top, drawn.data(), c.count);
      drawn.resize(c.count);
      EXPECT_EQ(drawn, expected);
      EXPECT_EQ(left, toolkit::random_state());
    }
  }
}

TEST(DrawStates, NoDrawsLeaveTheStateAlone) {
  for (const fast::Kernels* k : kernel_sets()) {
    std::uint32_t out[fast::state_slack];
    EXPECT_EQ(k->draw_states(0xC0000000, 0xC0000000, out, 0), 0xC0000000U) << k->name;
  }
}

TEST(Jump, ManyStepsAtOnceAreThoseStepsOneByOne) {
  toolkit::seed_random(0xDEADBEEF);
  for (int i = 0; i < 32; ++i) {
    toolkit::rand32();
  }
  constexpr fast::Jump j = fast::jump_of(32);
  EXPECT_EQ(0xDEADBEEFU * j.multiplier + j.increment, toolkit::random_state());
}

}  // namespace
