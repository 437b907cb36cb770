// The generator's draws ahead of their use.
//
//   std::uint32_t states[24576 + state_slack];
//   state = draw_states(state, 0xC0000000, states, 24576);
//
// A bounded draw (rand_below(n)) steps until the state is below
// top = n << countl_zero(n) and returns the accepted state shifted down; the
// states do not depend on what is drawn with them. draw_states writes the
// `count` states that `count` such draws accept, in order, and returns the
// generator's state after them: the last accepted state.
//
// Jump-ahead: k steps at once are state * 129^k + c (1 + 129 + ... + 129^(k-1))
// (mod 2^32), so lanes several steps apart advance side by side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fast {

// A draw_states call may write this many states past `count`.
inline constexpr std::size_t state_slack = 64;

inline constexpr std::uint32_t lcg_multiplier = 129;
inline constexpr std::uint32_t lcg_increment = 0x361962E9;

struct Jump {
  std::uint32_t multiplier;
  std::uint32_t increment;
};

// The affine map of `steps` steps.
constexpr Jump jump_of(unsigned steps) {
  Jump j{1, 0};
  for (unsigned i = 0; i < steps; ++i) {
    j = {j.multiplier * lcg_multiplier, j.increment * lcg_multiplier + lcg_increment};
  }
  return j;
}

using DrawStates = std::uint32_t (*)(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                     std::size_t count);

std::uint32_t draw_states_plain(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                std::size_t count);

}  // namespace fast
