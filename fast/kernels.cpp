/*
 * Hands out sets of drawing kernels as constant tables of function pointers with static storage,
 * so a returned reference stays valid for as long as a caller keeps it. chosen_kernels asks the
 * processor only where no build switch settles the choice.
 */
#include "fast/kernels.h"

#include "fast/serial_kernels.h"

#if MODE13_HAVE_AVX2
#include "fast/x86/avx2_kernels.h"
#endif
#if MODE13_HAVE_SIMD128
#include "fast/wasm/simd128_kernels.h"
#endif

namespace fast {

const Kernels& plain_kernels() {
  static constexpr Kernels plain{"plain",         draw_states_plain,     dither_panel_plain,
                                 rise_heat_plain, composite_panel_plain, blur_square_plain};
  return plain;
}

// Shares composite_panel_plain with the plain set, so a change to it reaches both.
const Kernels& serial_kernels() {
  static constexpr Kernels serial{"serial",         draw_states_serial,    dither_panel_serial,
                                  rise_heat_serial, composite_panel_plain, blur_square_serial};
  return serial;
}

const Kernels* avx2_kernels() {
#if MODE13_HAVE_AVX2
  // All three features are required: AVX2 without BMI2 still gives nullptr.
  static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                              __builtin_cpu_supports("popcnt");
  return present ? &x86::avx2_kernels : nullptr;
#else
  return nullptr;
#endif
}

const Kernels& chosen_kernels() {
#if MODE13_SERIAL_KERNELS
  return serial_kernels();
#elif MODE13_HAVE_SIMD128
  // Only a browser with simd128 loads the module built with these.
  return wasm::simd128_kernels;
#else
  static const Kernels& chosen = avx2_kernels() != nullptr ? *avx2_kernels() : plain_kernels();
  return chosen;
#endif
}

}  // namespace fast
