// The kernel set for AVX2 and BMI2: each kernel in a file of its own beside
// this one, each function carrying the instruction set in its target
// attribute.
#include "fast/x86/avx2_kernels.h"

#include "fast/x86/avx2.h"

namespace fast::x86 {

const Kernels avx2_kernels{"avx2",         draw_states_avx2,     dither_panel_avx2,
                           rise_heat_avx2, composite_panel_avx2, blur_square_avx2};

}  // namespace fast::x86
