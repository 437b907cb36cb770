// The generator moved past a run of bounded draws without their states,
// against rand_below called one draw at a time.
#include "fast/skip_states.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "toolkit/random.h"

namespace {

std::vector<fast::SkipStates> skips() {
  std::vector<fast::SkipStates> all{fast::skip_states_plain};
  if (fast::skip_states_avx2() != nullptr) {
    all.push_back(fast::skip_states_avx2());
  }
  return all;
}

std::uint32_t after_draws(std::uint32_t seed, std::uint32_t bound, std::size_t count) {
  toolkit::seed_random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    toolkit::rand_below(bound);
  }
  return toolkit::random_state();
}

struct Case {
  std::uint32_t seed;
  std::uint32_t bound;
  std::size_t count;
};

// A frame's gradient and heat draws from seeds at the edges of both limits;
// counts around the vector path's blocks of 32 and its rounds; a bound
// that accepts every state but one, so that counts of whole blocks end on a
// block's last state and one more on the next block's first; and one that
// accepts half.
const Case cases[] = {
    {0, 0x60000, 24576},
    {0xBFFFFFFF, 0x60000, 24576},
    {0xC0000000, 0x60000, 24576},
    {0xFFFFFFFF, 0x60000, 24576},
    {12345, 0x60000, 24577},
    {0x7FFFFFFF, 16, 126},
    {0x80000000, 16, 126},
    {0, 16, 126},
    {1, 16, 24576},
    {0xFFFFFFFF, 0xFFFFFFFF, 31},
    {0xFFFFFFFF, 0xFFFFFFFF, 32},
    {0xFFFFFFFF, 0xFFFFFFFF, 33},
    {5, 0xFFFFFFFF, 64},
    {5, 0xFFFFFFFF, 65},
    {5, 0xFFFFFFFF, 32 * 768},
    {5, 0xFFFFFFFF, 32 * 768 + 1},
};

TEST(SkipStates, EndWhereTheDrawsOneAtATimeEnd) {
  for (const fast::SkipStates skip : skips()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << c.seed << " bound " << c.bound << " count " << c.count
                   << (skip == fast::skip_states_plain ? " plain" : " vector"));
      const std::uint32_t top = c.bound << std::countl_zero(c.bound);
      EXPECT_EQ(skip(c.seed, top, c.count), after_draws(c.seed, c.bound, c.count));
    }
  }
}

// Every count up to a few blocks past the bulk rounds' first switch to
// single blocks, so the wanted state falls in every lane of a block.
TEST(SkipStates, EveryShortCount) {
  for (const fast::SkipStates skip : skips()) {
    for (const std::uint32_t seed : {0U, 0x9E3779B9U}) {
      toolkit::seed_random(seed);
      for (std::size_t count = 1; count <= 200; ++count) {
        toolkit::rand_below(0x60000);
        ASSERT_EQ(skip(seed, 0xC0000000, count), toolkit::random_state())
            << "seed " << seed << " count " << count;
      }
    }
  }
}

TEST(SkipStates, NoDrawsLeaveTheStateAlone) {
  for (const fast::SkipStates skip : skips()) {
    EXPECT_EQ(skip(0xC0000000, 0xC0000000, 0), 0xC0000000U);
  }
}

}  // namespace
