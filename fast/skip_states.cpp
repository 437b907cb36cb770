#include "fast/skip_states.h"

#include "fast/draws.h"

#if MODE13_HAVE_AVX2
#include "fast/x86/avx2_skip_states.h"
#endif

namespace fast {

std::uint32_t skip_states_plain(std::uint32_t state, std::uint32_t top, std::size_t count) {
  for (std::size_t n = 0; n < count;) {
    state = state * lcg_multiplier + lcg_increment;
    n += state < top ? 1 : 0;
  }
  return state;
}

Counted count_states_plain(std::uint32_t state, std::uint32_t top, std::uint64_t steps) {
  std::size_t accepted = 0;
  for (std::uint64_t i = 0; i < steps; ++i) {
    state = state * lcg_multiplier + lcg_increment;
    accepted += state < top ? 1 : 0;
  }
  return {accepted, state};
}

const StateSkips& plain_state_skips() {
  static constexpr StateSkips plain{"plain", skip_states_plain, count_states_plain};
  return plain;
}

const StateSkips* avx2_state_skips() {
#if MODE13_HAVE_AVX2
  static constexpr StateSkips avx2{"avx2", x86::skip_states_avx2, x86::count_states_avx2};
  static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                              __builtin_cpu_supports("popcnt");
  return present ? &avx2 : nullptr;
#else
  return nullptr;
#endif
}

const StateSkips& chosen_state_skips() {
  static const StateSkips& chosen =
      avx2_state_skips() != nullptr ? *avx2_state_skips() : plain_state_skips();
  return chosen;
}

std::uint32_t steps_between(std::uint32_t from, std::uint32_t to) {
  std::uint32_t steps = 0;
  Jump jump{lcg_multiplier, lcg_increment};  // 2^i steps
  for (std::uint32_t bit = 1; bit != 0 && from != to; bit <<= 1) {
    if (((from ^ to) & bit) != 0) {
      from = from * jump.multiplier + jump.increment;
      steps |= bit;
    }
    jump = {jump.multiplier * jump.multiplier, jump.increment * jump.multiplier + jump.increment};
  }
  return steps;
}

}  // namespace fast
