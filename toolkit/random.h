// The program-wide pseudo-random generator: a 32-bit linear congruential
// generator, state = state * 129 + 0x361962E9 (mod 2^32), 0 at start.
//
//   seed_random(1);
//   std::uint32_t v = rand32();           // 0x3619636A
//   std::uint32_t d = rand_below(16);     // 0..15, by rejection
//
// Every value drawn is a state of the generator, so the order of all draws in
// the program decides every value.
#pragma once

#include <cstdint>

namespace toolkit {

// The state becomes `seed`.
void seed_random(std::uint32_t seed);
// One step; returns the new state.
std::uint32_t rand32();
// 0..n-1, uniform: steps until the state is below n shifted up to bit 31,
// then returns it shifted back. 0 for n = 0, without a step.
std::uint32_t rand_below(std::uint32_t n);
// The mean of n + 1 states, rounded down.
std::uint32_t rand_mean(std::uint16_t n);
// The mean of n + 1 accepted states (as rand_below accepts them) at full
// width, shifted down afterwards: 0..limit-1. 0 for limit = 0, without a step.
std::uint32_t rand_mean_below(std::uint32_t limit, std::uint16_t n);

// The generator's state, for tests and tools that must repeat a run.
std::uint32_t random_state();

}  // namespace toolkit
