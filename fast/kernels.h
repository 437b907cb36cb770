// The one place that chooses between the plain kernels and the vector ones.
//
//   const Kernels& k = chosen_kernels();   // once, from what the processor offers
//   k.dither_panel(params, states, tables, page);
//
// A build without the vector files (another processor, the browser) has
// the plain kernels alone; the DOS build, the serial ones. Nothing else in the program asks which
// set it runs.
#pragma once

#include "fast/draws.h"
#include "fast/panel.h"

namespace fast {

struct Kernels {
  const char* name;
  DrawStates draw_states;
  DitherPanel dither_panel;
  RiseHeat rise_heat;
  CompositePanel composite_panel;
  BlurSquare blur_square;
};

// Portable C++.
const Kernels& plain_kernels();
// Portable C++ too, with the gradient and the draws one step at a time, for
// processors that run one instruction after another (fast/serial_kernels.h):
// the DOS edition's.
const Kernels& serial_kernels();
// AVX2 and BMI2 (x86-64), or nullptr where this build has no such kernels
// or the processor lacks them.
const Kernels* avx2_kernels();
// The best the processor runs, chosen at the first call.
const Kernels& chosen_kernels();

}  // namespace fast
