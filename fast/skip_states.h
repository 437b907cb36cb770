// The generator moved past a run of bounded draws without keeping their
// states: what a frame's taker needs first, so that the next frame's taker
// can start while this one draws its states.
//
//   const StateSkips& s = chosen_state_skips();
//   std::uint32_t end = s.skip(state, 0xC0000000, 24576);   // == draw_states' result
//   Counted c = s.count(state, 0xC0000000, 1024);           // accepted among 1024 steps
//   std::uint64_t steps = steps_between(state, end);
//
// Only the count of accepted states decides where the draws end, so the
// states are compared and counted, never stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fast {

// The state after `count` draws that accept below `top`: the last accepted
// state, as draw_states returns it; `state` itself when `count` is 0.
using SkipStates = std::uint32_t (*)(std::uint32_t state, std::uint32_t top, std::size_t count);

struct Counted {
  std::size_t accepted;  // states below the top among those stepped through
  std::uint32_t state;   // the state after them
};
// The next `steps` states after `state`: how many are below `top`.
using CountStates = Counted (*)(std::uint32_t state, std::uint32_t top, std::uint64_t steps);

struct StateSkips {
  const char* name;
  SkipStates skip;
  CountStates count;
};

std::uint32_t skip_states_plain(std::uint32_t state, std::uint32_t top, std::size_t count);
Counted count_states_plain(std::uint32_t state, std::uint32_t top, std::uint64_t steps);

// Portable C++.
const StateSkips& plain_state_skips();
// AVX2 and BMI2, or nullptr where this build has none or the processor lacks them.
const StateSkips* avx2_state_skips();
// The quickest this processor runs.
const StateSkips& chosen_state_skips();

// How many steps lead from `from` to `to` (mod 2^32: every state is on the
// generator's one cycle of 2^32). Bit by bit: 2^i steps at once leave the
// low i bits as they are and change bit i, so bit i of the distance is
// whether bit i still differs once the lower bits agree.
std::uint32_t steps_between(std::uint32_t from, std::uint32_t to);

}  // namespace fast
