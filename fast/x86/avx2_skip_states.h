// The AVX2 and BMI2 skip over a run of draws and count of a run of states
// (fast/skip_states.h). Only skip_states.cpp reaches them, after asking the
// processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fast/skip_states.h"

namespace fast::x86 {

std::uint32_t skip_states_avx2(std::uint32_t state, std::uint32_t top, std::size_t count);
Counted count_states_avx2(std::uint32_t state, std::uint32_t top, std::uint64_t steps);

}  // namespace fast::x86
