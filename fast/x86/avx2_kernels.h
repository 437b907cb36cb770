// The fast path's kernels for x86-64 processors with AVX2 and BMI2. Only
// kernels.cpp reaches them, after asking the processor.
#pragma once

#include "fast/kernels.h"

namespace fast::x86 {

extern const Kernels avx2_kernels;

}  // namespace fast::x86
