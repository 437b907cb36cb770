// The generator's worked values and edge cases.
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using namespace toolkit;

// Taken before any test draws: the state holds 0 at program start.
const std::uint32_t state_at_start = random_state();

// The states that follow `seed`, drawn with rand32.
std::vector<std::uint32_t> states_after(std::uint32_t seed, std::size_t count) {
  seed_random(seed);
  std::vector<std::uint32_t> states(count);
  for (std::uint32_t& s : states) {
    s = rand32();
  }
  return states;
}

// The first state after `seed` that is below `top`, found with rand32.
std::uint32_t first_below(std::uint32_t seed, std::uint32_t top) {
  seed_random(seed);
  std::uint32_t s = rand32();
  while (s >= top) {
    s = rand32();
  }
  return s;
}

TEST(Random, StartsAtZero) {
  EXPECT_EQ(state_at_start, 0U);
  seed_random(0);
  EXPECT_EQ(rand32(), 907633385U);  // 0x361962E9
}

TEST(Random, SeedOneSequence) {
  EXPECT_EQ(states_after(1, 3), (std::vector<std::uint32_t>{907633514, 2028239699, 557549500}));
  // Seeding again repeats it.
  EXPECT_EQ(states_after(1, 3), (std::vector<std::uint32_t>{0x3619636A, 0x78E47B53, 0x213B87BC}));
}

TEST(Random, SuccessiveResultsAlternateParity) {
  for (const std::uint32_t seed : {0U, 1U, 0xDEADBEEFU}) {
    const std::vector<std::uint32_t> s = states_after(seed, 1000);
    for (std::size_t i = 1; i < s.size(); ++i) {
      ASSERT_NE(s[i] & 1, s[i - 1] & 1) << "seed " << seed << ", draw " << i;
    }
  }
}

struct Draws {
  std::uint32_t bound;
  std::vector<std::uint32_t> results;
  std::vector<std::uint32_t> states;  // the generator's state after each call
};

TEST(RandBelow, WorkedValuesFromSeedOne) {
  const Draws cases[] = {
      // k = 27, N = 0x80000000: each first step accepted.
      {16, {6, 15, 4}, {0x3619636A, 0x78E47B53, 0x213B87BC}},
      // k = 13, N = 0xC0000000: the fourth call rejects 0xF518C8A5.
      {0x60000, {110795, 247587, 68060, 375987}, {0x3619636A, 0x78E47B53, 0x213B87BC, 0xB7967E0E}},
  };
  for (const Draws& c : cases) {
    seed_random(1);
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      EXPECT_EQ(rand_below(c.bound), c.results[i]) << c.bound << ", call " << i;
      EXPECT_EQ(random_state(), c.states[i]) << c.bound << ", call " << i;
    }
  }
  // The rejected state is the step between the third and fourth accepted ones.
  EXPECT_EQ(states_after(0x213B87BC, 2), (std::vector<std::uint32_t>{0xF518C8A5, 0xB7967E0E}));
}

TEST(RandBelow, ZeroReturnsZeroWithoutAStep) {
  seed_random(12345);
  EXPECT_EQ(rand_below(0), 0U);
  EXPECT_EQ(random_state(), 12345U);
  EXPECT_EQ(rand_mean_below(0, 0), 0U);
  EXPECT_EQ(rand_mean_below(0, 65535), 0U);
  EXPECT_EQ(random_state(), 12345U);
}

TEST(RandBelow, OneReturnsZeroAndStillSteps) {
  // From 0x213B87BC three states in a row are 0x80000000 or more.
  seed_random(0x213B87BC);
  EXPECT_EQ(rand_below(1), 0U);
  EXPECT_EQ(random_state(), 0x667C4660U) << "the fourth state is the first accepted";
  for (const std::uint32_t seed : {0U, 1U, 0x80000000U, 0xFFFFFFFFU}) {
    const std::uint32_t accepted = first_below(seed, 0x80000000);
    seed_random(seed);
    EXPECT_EQ(rand_below(1), 0U);
    EXPECT_EQ(random_state(), accepted) << seed;
  }
}

TEST(RandBelow, TopBitBoundsUseTheStateItself) {
  // 0x80000000: k = 0, the accepted state is the result.
  for (const std::uint32_t seed : {1U, 0x213B87BCU, 0xCAFEF00DU}) {
    seed_random(seed);
    const std::uint32_t r = rand_below(0x80000000);
    EXPECT_EQ(r, random_state());
    EXPECT_EQ(r, first_below(seed, 0x80000000));
  }
  // 0xFFFFFFFF rejects only the state 0xFFFFFFFF. 0x3B1D9216 steps to
  // 0xFFFFFFFF, 0x2B3D5295 to 0xFFFFFFFE.
  EXPECT_EQ(states_after(0x3B1D9216, 2), (std::vector<std::uint32_t>{0xFFFFFFFF, 0x36196268}));
  seed_random(0x3B1D9216);
  EXPECT_EQ(rand_below(0xFFFFFFFF), 0x36196268U);
  seed_random(0x2B3D5295);
  EXPECT_EQ(rand_below(0xFFFFFFFF), 0xFFFFFFFEU);
  EXPECT_EQ(random_state(), 0xFFFFFFFEU);
}

TEST(RandBelow, AcceptsTheFirstStateBelowTheShiftedBound) {
  for (const std::uint32_t n : {3U, 16U, 100U, 0x60000U, 0x7FFFFFFFU, 0xC0000001U}) {
    const int k = std::countl_zero(n);
    const std::uint32_t top = n << k;
    seed_random(0x5EED);
    for (int draw = 0; draw < 200; ++draw) {
      const std::uint32_t before = random_state();
      const std::uint32_t r = rand_below(n);
      ASSERT_LT(r, n);
      const std::uint32_t accepted = first_below(before, top);
      ASSERT_EQ(random_state(), accepted) << n << ", draw " << draw;
      ASSERT_EQ(r, accepted >> k) << n << ", draw " << draw;
    }
  }
}

TEST(RandBelow, EveryValueComesUp) {
  seed_random(7);
  std::vector<int> seen(16);
  for (int i = 0; i < 1600; ++i) {
    ++seen[rand_below(16)];
  }
  for (std::size_t v = 0; v < seen.size(); ++v) {
    EXPECT_GT(seen[v], 60) << v;
    EXPECT_LT(seen[v], 140) << v;
  }
}

TEST(RandMean, WorkedValueFromSeedOne) {
  seed_random(1);
  EXPECT_EQ(rand_mean(2), 1164474237U);  // 3493422713 / 3
  EXPECT_EQ(random_state(), 0x213B87BCU);
}

TEST(RandMean, ZeroIsRand32) {
  for (const std::uint32_t seed : {0U, 1U, 0xFFFFFFFFU}) {
    seed_random(seed);
    const std::uint32_t expected = rand32();
    const std::uint32_t state = random_state();
    seed_random(seed);
    EXPECT_EQ(rand_mean(0), expected);
    EXPECT_EQ(random_state(), state);
  }
}

TEST(RandMean, SumsBeyondThirtyTwoBits) {
  // The two states after 0x213B87BC add up to more than 2^32.
  seed_random(0x213B87BC);
  EXPECT_EQ(rand_mean(1), 3596067673U);  // (0xF518C8A5 + 0xB7967E0E) / 2
  EXPECT_EQ(random_state(), 0xB7967E0EU);
}

TEST(RandMean, LargestCountSteps65536Times) {
  const std::vector<std::uint32_t> states = states_after(0xABCDEF01, 65536);
  std::uint64_t sum = 0;
  for (const std::uint32_t s : states) {
    sum += s;
  }
  seed_random(0xABCDEF01);
  EXPECT_EQ(rand_mean(65535), static_cast<std::uint32_t>(sum / 65536));
  EXPECT_EQ(random_state(), states.back());
}

TEST(RandMeanBelow, WorkedValueFromSeedOne) {
  // k = 25, N = 0xC8000000: the three states are accepted, q = 1164474237.
  seed_random(1);
  EXPECT_EQ(rand_mean_below(100, 2), 34U);
  EXPECT_EQ(random_state(), 0x213B87BCU);
}

TEST(RandMeanBelow, CountZeroIsRandBelow) {
  for (const std::uint32_t limit : {1U, 16U, 100U, 0x60000U, 0xFFFFFFFFU}) {
    for (const std::uint32_t seed : {1U, 0x213B87BCU, 0x3B1D9216U}) {
      seed_random(seed);
      const std::uint32_t expected = rand_below(limit);
      const std::uint32_t state = random_state();
      seed_random(seed);
      EXPECT_EQ(rand_mean_below(limit, 0), expected) << limit << ", " << seed;
      EXPECT_EQ(random_state(), state) << limit << ", " << seed;
    }
  }
}

TEST(RandMeanBelow, MeansAcceptedStatesAtFullWidth) {
  // k = 0: both states are accepted and their sum passes 2^32.
  seed_random(0x213B87BC);
  EXPECT_EQ(rand_mean_below(0xFFFFFFFF, 1), 3596067673U);
  // limit 3: k = 30, N = 0xC0000000. From 0x213B87BC the accepted states are
  // 0xB7967E0E, 0xB8EEE7F7 and 0x667C4660 (0xF518C8A5 is rejected).
  // Their mean, 2634059468, gives 2; the mean of the three results 2, 2
  // and 1 would give 1.
  seed_random(0x213B87BC);
  EXPECT_EQ(rand_mean_below(3, 2), 2U);
  EXPECT_EQ(random_state(), 0x667C4660U);
}

}  // namespace
