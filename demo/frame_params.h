// The per-frame parameters, a pure function of the frame clock.
//
//   C(k) = truncate(31 - 31 cos(t / k)), a colour level 0..62
//   B(k) = truncate(64 - 50 cos(t / k)), a column limit 14..114
//
// t / k is formed in double from the single-precision clock, the cosine and
// the rest in double, then truncated toward zero. Where a value comes within
// a hair of a whole number the cosine is taken correctly rounded
// (demo/cosine.h), so the parameters do not depend on the C library's last
// bits.
#pragma once

#include <cstdint>

#include "toolkit/rgb6.h"

namespace demo {

struct FrameParams {
  toolkit::Rgb6 top_left;
  toolkit::Rgb6 top_right;
  toolkit::Rgb6 bottom_left;
  toolkit::Rgb6 bottom_right;
  std::int16_t band_low;
  std::int16_t band_high;
  std::uint16_t blur_x;  // 1..255
  std::uint16_t blur_y;  // 1..135
};

// t: the frame clock.
FrameParams compute_frame_params(float t);

// The same with another cosine in place of the C library's: the tests and
// tools/frame_clock_margin stand other libraries' errors in with it.
using Cosine = double (*)(double);
FrameParams compute_frame_params_with(float t, Cosine cosine);

}  // namespace demo
