// The per-frame parameters, a pure function of the frame clock.
//
//   C(k) = truncate(31 - 31 cos(t / k)), a colour level 0..62
//   B(k) = truncate(64 - 50 cos(t / k)), a column limit 14..114
//
// t / k is formed in double from the single-precision clock, the cosine and
// the rest in double, then truncated toward zero.
#pragma once

#include <cstdint>

#include "toolkit/rgb6.h"

namespace demo {

struct FrameParams {
  Rgb6 top_left;
  Rgb6 top_right;
  Rgb6 bottom_left;
  Rgb6 bottom_right;
  std::int16_t band_low;
  std::int16_t band_high;
  std::uint16_t blur_x;  // 1..255
  std::uint16_t blur_y;  // 1..135
};

FrameParams compute_frame_params(float frame_clock);

}  // namespace demo
