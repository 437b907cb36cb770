// The dithered four-corner gradient.
//
//   dither_gradient(0, 64, 128, 128, &top_left, &top_right, &bottom_left,
//                   &bottom_right);
//
// Paints the rectangle x0..x1-1, y0..y1-1 with a gradient between four corner
// colours, matched to the program's Palette with nearest_colour_fast, by
// error diffusion (7/16 right, 3/16 below left, 5/16 below, 1/16 below right)
// with up to three levels of random noise per pixel and component. Draws
// 3 x width x height bounded random numbers: red, green, blue for each pixel.
// A width outside 1..320 or a height of 0 draws nothing.
#pragma once

#include <cstdint>

#include "toolkit/rgb6.h"

namespace effects {

// A level in 16.16 fixed point: 63 is 0x3F0000.
using Fixed16 = std::int32_t;

inline constexpr int error_row_pixels = 320;

// The step of an incremental walk from `from` to `to` in `count` steps: the
// difference divided with truncation toward zero, so the walk stops short of
// `to` and never passes it.
constexpr Fixed16 fixed16_step(Fixed16 from, Fixed16 to, int count) {
  return (to - from) / count;
}

void dither_gradient(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                     const toolkit::Rgb6* top_left, const toolkit::Rgb6* top_right,
                     const toolkit::Rgb6* bottom_left, const toolkit::Rgb6* bottom_right);

}  // namespace effects
