// The gradient panel in a wavefront. The error of a pixel goes right within
// its row and down to the row below, so row r + 1 may run as soon as row r
// is two pixels ahead of it; four rows in flight at once hide the latency
// of each pixel's chain (noise, clamp, match, error) behind the others.
//
// The literal procedure's error rows become the errors e themselves: the
// accumulator of pixel x in row r is 5 e(r-1, x) + 3 e(r-1, x+1) +
// e(r-1, x-1) + 7 e(r, x-1), with zeros beyond the panel's edges, which is
// exactly what the literal additions leave there. The base colour of pixel
// x is left + x * step, as the literal walk adds it up.
#include <algorithm>
#include <array>
#include <cstring>

#include "fast/panel.h"

namespace fast {

namespace {

using Fixed16 = std::int32_t;

constexpr Fixed16 top_level = 0x3FFFFF;
constexpr Fixed16 noise_offset = 0x30000;
constexpr unsigned noise_shift = 13;  // rand_below(0x60000) is the state >> 13
constexpr int rows_in_flight = 4;
constexpr int lag = 2;
constexpr int ring_rows = 8;
// One zero pixel on each side of a row of errors.
constexpr int error_stride = 3 * (panel_width + 2);

struct Row {
  Fixed16 base[3];
  Fixed16 step[3];
  Fixed16 carry[3];  // 7 e of the pixel to the left
  const std::uint32_t* states;
  const Fixed16* above;  // errors of the row above, at pixel 0
  Fixed16* errors;       // this row's errors, at pixel 0
  std::uint8_t* out;
};

inline void dither_pixel(Row& row, int x, const Tables& t) {
  const Fixed16* up = row.above + 3 * x;
  const std::uint32_t* s = row.states + 3 * x;
  Fixed16 v[3];
  for (int k = 0; k < 3; ++k) {
    const Fixed16 noise = static_cast<Fixed16>(s[k] >> noise_shift) - noise_offset;
    const Fixed16 sum = row.base[k] + x * row.step[k] + 5 * up[k] + 3 * up[k + 3] + up[k - 3] +
                        row.carry[k] + noise;
    v[k] = std::clamp(sum, 0, top_level);
  }
  const unsigned bucket = (static_cast<unsigned>(v[0] >> 19) << 6) |
                          (static_cast<unsigned>(v[1] >> 19) << 3) |
                          static_cast<unsigned>(v[2] >> 19);
  const BucketMatch& m = t.first[bucket];
  row.out[x] = static_cast<std::uint8_t>(m.colour);
  for (int k = 0; k < 3; ++k) {
    const Fixed16 e = (v[k] - m.level[k]) >> 4;
    row.errors[3 * x + k] = e;
    row.carry[k] = 7 * e;
  }
}

Fixed16 widened(std::uint8_t level) {
  return Fixed16{level} << 16;
}

}  // namespace

void dither_panel_plain(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                        std::uint8_t* panel, std::size_t stride) {
  alignas(64) std::array<Fixed16, ring_rows * error_stride> ring;
  ring.fill(0);  // on the stack: kernels may run on several threads at once
  const std::uint8_t* tl = &p.top_left.red;
  const std::uint8_t* tr = &p.top_right.red;
  const std::uint8_t* bl = &p.bottom_left.red;
  const std::uint8_t* br = &p.bottom_right.red;
  Fixed16 left[3];
  Fixed16 right[3];
  Fixed16 left_step[3];
  Fixed16 right_step[3];
  for (int k = 0; k < 3; ++k) {
    left[k] = widened(tl[k]);
    right[k] = widened(tr[k]);
    left_step[k] = (widened(bl[k]) - left[k]) / panel_height;
    right_step[k] = (widened(br[k]) - right[k]) / panel_height;
  }
  const auto errors_of = [&ring](int r) {
    return ring.data() + ((r + ring_rows) % ring_rows) * error_stride + 3;
  };

  for (int r0 = 0; r0 < panel_height; r0 += rows_in_flight) {
    Row rows[rows_in_flight];
    for (int i = 0; i < rows_in_flight; ++i) {
      Row& row = rows[i];
      const int r = r0 + i;
      for (int k = 0; k < 3; ++k) {
        row.base[k] = left[k];
        row.step[k] = (right[k] - left[k]) / panel_width;
        row.carry[k] = 0;
        left[k] += left_step[k];
        right[k] += right_step[k];
      }
      row.states = states + 3 * panel_width * r;
      row.above = errors_of(r - 1);
      row.errors = errors_of(r);
      row.out = panel + static_cast<std::size_t>(r) * stride;
    }
    // Step n runs pixel n - lag * i of row i.
    constexpr int last_row = rows_in_flight - 1;
    static_assert(rows_in_flight == 4, "the steady part below runs four rows");
    for (int n = 0; n < lag * last_row; ++n) {
      for (int i = 0; i <= n / lag; ++i) {
        dither_pixel(rows[i], n - lag * i, t);
      }
    }
    for (int n = lag * last_row; n < panel_width; ++n) {
      dither_pixel(rows[0], n, t);
      dither_pixel(rows[1], n - lag, t);
      dither_pixel(rows[2], n - 2 * lag, t);
      dither_pixel(rows[3], n - 3 * lag, t);
    }
    for (int n = panel_width; n < panel_width + lag * last_row; ++n) {
      for (int i = (n - panel_width) / lag + 1; i < rows_in_flight; ++i) {
        dither_pixel(rows[i], n - lag * i, t);
      }
    }
  }
}

}  // namespace fast
