// The AVX2 and BMI2 kernels, one file each, with the signatures of the plain
// ones (fast/draws.h, fast/panel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"
#include "fast/tables.h"

// The instruction set of every function that uses it: the rest of a file,
// and whatever the headers bring in, stays built for the baseline processor.
#define MODE13_AVX2 [[gnu::target("avx2,bmi,bmi2,popcnt")]]

namespace fast::x86 {

std::uint32_t draw_states_avx2(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                               std::size_t count);
void dither_panel_avx2(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                       std::uint8_t* panel, std::size_t stride);
// `shade` is followed by at least three readable bytes (a gather reads four).
void composite_panel_avx2(const std::uint8_t* field, const std::uint8_t* shade,
                          std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                          std::size_t stride);
// `field` is followed by its zero byte, as rise_heat_plain's.
void rise_heat_avx2(std::uint8_t* field);
void blur_square_avx2(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                      std::uint8_t* page);

}  // namespace fast::x86
