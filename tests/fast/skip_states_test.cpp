// The generator moved past a run of bounded draws without their states,
// against rand_below called one draw at a time.
#include "fast/skip_states.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "toolkit/random.h"

namespace {

std::vector<const fast::StateSkips*> skip_sets() {
  std::vector<const fast::StateSkips*> all{&fast::plain_state_skips()};
  if (fast::avx2_state_skips() != nullptr) {
    all.push_back(fast::avx2_state_skips());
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
  for (const fast::StateSkips* s : skip_sets()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << s->name << " seed " << c.seed << " bound " << c.bound
                                      << " count " << c.count);
      const std::uint32_t top = c.bound << std::countl_zero(c.bound);
      EXPECT_EQ(s->skip(c.seed, top, c.count), after_draws(c.seed, c.bound, c.count));
    }
  }
}

// Every count up to a few blocks past the bulk rounds' first switch to
// single blocks, so the wanted state falls in every lane of a block.
TEST(SkipStates, EveryShortCount) {
  for (const fast::StateSkips* s : skip_sets()) {
    for (const std::uint32_t seed : {0U, 0x9E3779B9U}) {
      toolkit::seed_random(seed);
      for (std::size_t count = 1; count <= 200; ++count) {
        toolkit::rand_below(0x60000);
        ASSERT_EQ(s->skip(seed, 0xC0000000, count), toolkit::random_state())
            << s->name << " seed " << seed << " count " << count;
      }
    }
  }
}

TEST(SkipStates, NoDrawsLeaveTheStateAlone) {
  for (const fast::StateSkips* s : skip_sets()) {
    EXPECT_EQ(s->skip(0xC0000000, 0xC0000000, 0), 0xC0000000U) << s->name;
  }
}

// Counts of runs of states, against the states one at a time: runs shorter
// than a block of 32, whole blocks, and whole blocks and a few more.
TEST(CountStates, AcceptedStatesAndTheStateAfterThem) {
  const std::uint64_t runs[] = {0, 1, 31, 32, 33, 63, 64, 1024, 1025, 33000};
  for (const fast::StateSkips* s : skip_sets()) {
    for (const std::uint32_t top : {0xC0000000U, 0x80000000U, 0xFFFFFFFFU}) {
      for (const std::uint64_t steps : runs) {
        std::uint32_t state = 0xBFFFFFF0;
        std::size_t accepted = 0;
        for (std::uint64_t i = 0; i < steps; ++i) {
          state = state * 129 + 0x361962E9;
          accepted += state < top ? 1 : 0;
        }
        const fast::Counted c = s->count(0xBFFFFFF0, top, steps);
        EXPECT_EQ(c.accepted, accepted) << s->name << " top " << top << " steps " << steps;
        EXPECT_EQ(c.state, state) << s->name << " top " << top << " steps " << steps;
      }
    }
  }
}

TEST(StepsBetween, TheStepsOneAtATime) {
  const std::uint32_t distances[] = {0, 1, 2, 3, 31, 32, 1000, 33000, 1U << 20};
  for (const std::uint32_t from : {0U, 0x80000000U, 0xFFFFFFFFU, 12345U}) {
    std::uint32_t to = from;
    std::uint32_t walked = 0;
    for (const std::uint32_t d : distances) {
      for (; walked < d; ++walked) {
        to = to * 129 + 0x361962E9;
      }
      EXPECT_EQ(fast::steps_between(from, to), d) << "from " << from;
    }
  }
}

// One step back is all the cycle's other steps forward.
TEST(StepsBetween, OneStepBackIsTheRestOfTheCycle) {
  const std::uint32_t from = 777;
  EXPECT_EQ(fast::steps_between(from * 129 + 0x361962E9, from), 0xFFFFFFFFU);
}

}  // namespace
