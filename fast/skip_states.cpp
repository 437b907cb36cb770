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

SkipStates skip_states_avx2() {
#if MODE13_HAVE_AVX2
  static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                              __builtin_cpu_supports("popcnt");
  return present ? x86::skip_states_avx2 : nullptr;
#else
  return nullptr;
#endif
}

SkipStates chosen_skip_states() {
  static const SkipStates chosen =
      skip_states_avx2() != nullptr ? skip_states_avx2() : skip_states_plain;
  return chosen;
}

}  // namespace fast
