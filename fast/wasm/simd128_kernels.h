// The kernels for WebAssembly's 128-bit vectors (simd128), with the
// signatures of the plain ones (fast/draws.h, fast/panel.h). Built only into
// the page's simd128 module, compiled with -msimd128; a browser without
// simd128 runs the module with the plain kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"
#include "fast/kernels.h"
#include "fast/tables.h"

namespace fast::wasm {

extern const Kernels simd128_kernels;

std::uint32_t draw_states_simd128(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                  std::size_t count);
void dither_panel_simd128(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                          std::uint8_t* panel, std::size_t stride);

void composite_panel_simd128(const std::uint8_t* field, const std::uint8_t* shade,
                             std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                             std::size_t stride);
void blur_square_simd128(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                         std::uint8_t* page);

}  // namespace fast::wasm
