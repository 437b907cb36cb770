// The kernel set for simd128: each kernel in a file of its own beside this
// one; the heat field's rise pass is the plain one.
#include "fast/wasm/simd128_kernels.h"

namespace fast::wasm {

const Kernels simd128_kernels{"simd128",       draw_states_simd128,     dither_panel_simd128,
                              rise_heat_plain, composite_panel_simd128, blur_square_simd128};

}  // namespace fast::wasm
