/*
 * Draws every value from one shared state that step() advances. The bounded draws reject states
 * that are too high, so they may use up several steps for one value.
 */
#include "toolkit/random.h"

#include <bit>

namespace toolkit {

namespace {

constexpr std::uint32_t increment = 0x361962E9;

std::uint32_t state = 0;

// state * 129 is the state shifted left by 7 plus the state.
std::uint32_t step() {
  state = (state << 7) + state + increment;
  return state;
}

// Steps until the state is below `top` (whose bit 31 is set).
std::uint32_t accepted_below(std::uint32_t top) {
  while (step() >= top) {
  }
  return state;
}

}  // namespace

void seed_random(std::uint32_t seed) {
  state = seed;
}

std::uint32_t random_state() {
  return state;
}

std::uint32_t rand32() {
  return step();
}

std::uint32_t rand_below(std::uint32_t n) {
  if (n == 0) {
    return 0;
  }
  const int k = std::countl_zero(n);
  // For n = 10, k is 28 and the limit 0xA0000000; accepted states shifted down give 0..9, each
  // from 2^28 states.
  return accepted_below(n << k) >> k;
}

std::uint32_t rand_mean(std::uint16_t n) {
  const std::uint64_t count = std::uint64_t{n} + 1;
  // At most 65536 states below 2^32 are added, so the sum stays below 2^48.
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    sum += step();
  }
  return static_cast<std::uint32_t>(sum / count);
}

std::uint32_t rand_mean_below(std::uint32_t limit, std::uint16_t n) {
  if (limit == 0) {
    return 0;
  }
  const int k = std::countl_zero(limit);
  const std::uint32_t top = limit << k;
  const std::uint64_t count = std::uint64_t{n} + 1;
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    sum += accepted_below(top);
  }
  return static_cast<std::uint32_t>(sum / count) >> k;
}

}  // namespace toolkit
