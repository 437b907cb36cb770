// The generator moved past a run of bounded draws without keeping their
// states: what a frame's taker needs first, so that the next frame's taker
// can start while this one draws its states.
//
//   const SkipStates skip = chosen_skip_states();
//   std::uint32_t end = skip(state, 0xC0000000, 24576);   // == draw_states' result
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

std::uint32_t skip_states_plain(std::uint32_t state, std::uint32_t top, std::size_t count);

// AVX2 where the processor has it (and this build its kernels), or nullptr.
SkipStates skip_states_avx2();
// The quickest this processor runs.
SkipStates chosen_skip_states();

}  // namespace fast
