// The AVX2 and BMI2 skip over a run of draws (fast/skip_states.h). Only
// skip_states.cpp reaches it, after asking the processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fast::x86 {

std::uint32_t skip_states_avx2(std::uint32_t state, std::uint32_t top, std::size_t count);

}  // namespace fast::x86
