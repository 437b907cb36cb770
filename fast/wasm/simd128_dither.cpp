// The gradient panel with a pixel's three components in one vector (red,
// green and blue in lanes 0..2; lane 3 rides along and is never read back),
// in the plain kernel's wavefront: four rows in flight, each two pixels
// behind the row above, so that four independent chains of noise, clamp,
// match and error hide each other's latency.
//
// The errors are kept per pixel, four lanes wide, with a zero pixel beyond
// each end of a row, so the shares a row's ends drop come out as zeros with
// no test. A bucket's first candidate (BucketMatch) is sixteen bytes, its
// three levels and then its colour: one load, subtracted from the pixel
// whole, the colour taken from its fourth lane. Lane 3 of the noise is the
// next pixel's red draw, so every lane stays within a few levels: nothing
// there can overflow.
#include <wasm_simd128.h>

#include <array>

#include "fast/panel.h"
#include "fast/wasm/simd128_kernels.h"

namespace fast::wasm {

namespace {

using Fixed16 = std::int32_t;

constexpr Fixed16 top_level = 0x3FFFFF;
constexpr Fixed16 noise_offset = 0x30000;
constexpr int noise_shift = 13;  // rand_below(0x60000) is the state >> 13
constexpr int level_shift = 19;  // a Fixed16 level's top three bits
constexpr int rows_in_flight = 4;
constexpr int lag = 2;
constexpr int ring_rows = 8;
constexpr int pixel_lanes = 4;
// One zero pixel on each side of a row of errors.
constexpr int error_stride = pixel_lanes * (panel_width + 2);

struct Row {
  v128_t base;  // at the current pixel, less the noise's offset
  v128_t step;
  v128_t carry;  // 7 e of the pixel to the left
  const std::uint32_t* states;
  const Fixed16* above;  // errors of the row above, at pixel 0
  Fixed16* errors;       // this row's errors, at pixel 0
  std::uint8_t* out;
};

inline void dither_pixel(Row& row, int x, const BucketMatch* first) {
  const Fixed16* up = row.above + pixel_lanes * x;
  const v128_t noise = wasm_u32x4_shr(wasm_v128_load(row.states + 3 * x), noise_shift);
  const v128_t centre = wasm_v128_load(up);
  const v128_t right = wasm_v128_load(up + pixel_lanes);
  const v128_t left = wasm_v128_load(up - pixel_lanes);
  // The carry from the pixel to the left is added last: the rest is ready
  // while that pixel's error is still being worked out.
  const v128_t rest =
      wasm_i32x4_add(wasm_i32x4_add(wasm_i32x4_add(row.base, noise), left),
                     wasm_i32x4_add(wasm_i32x4_add(centre, wasm_i32x4_shl(centre, 2)),
                                    wasm_i32x4_add(right, wasm_i32x4_shl(right, 1))));
  const v128_t sum = wasm_i32x4_add(rest, row.carry);
  const v128_t v =
      wasm_i32x4_min(wasm_i32x4_max(sum, wasm_i32x4_splat(0)), wasm_i32x4_splat(top_level));
  const v128_t levels = wasm_u32x4_shr(v, level_shift);
  const auto bucket = (static_cast<unsigned>(wasm_i32x4_extract_lane(levels, 0)) << 6) |
                      (static_cast<unsigned>(wasm_i32x4_extract_lane(levels, 1)) << 3) |
                      static_cast<unsigned>(wasm_i32x4_extract_lane(levels, 2));
  const v128_t match = wasm_v128_load(&first[bucket]);
  row.out[x] = static_cast<std::uint8_t>(wasm_i32x4_extract_lane(match, 3));
  const v128_t e = wasm_i32x4_shr(wasm_i32x4_sub(v, match), 4);
  wasm_v128_store(row.errors + pixel_lanes * x, e);
  row.carry = wasm_i32x4_sub(wasm_i32x4_shl(e, 3), e);
  row.base = wasm_i32x4_add(row.base, row.step);
}

Fixed16 widened(std::uint8_t level) {
  return Fixed16{level} << 16;
}

}  // namespace

void dither_panel_simd128(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                          std::uint8_t* panel, std::size_t stride) {
  alignas(16) std::array<Fixed16, ring_rows * error_stride> ring;
  ring.fill(0);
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
    return ring.data() + ((r + ring_rows) % ring_rows) * error_stride + pixel_lanes;
  };
  const BucketMatch* first = t.first.data();

  for (int r0 = 0; r0 < panel_height; r0 += rows_in_flight) {
    Row rows[rows_in_flight];
    for (int i = 0; i < rows_in_flight; ++i) {
      Row& row = rows[i];
      const int r = r0 + i;
      Fixed16 step[3];
      for (int k = 0; k < 3; ++k) {
        step[k] = (right[k] - left[k]) / panel_width;
      }
      row.base = wasm_i32x4_make(left[0] - noise_offset, left[1] - noise_offset,
                                 left[2] - noise_offset, 0);
      row.step = wasm_i32x4_make(step[0], step[1], step[2], 0);
      row.carry = wasm_i32x4_splat(0);
      for (int k = 0; k < 3; ++k) {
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
        dither_pixel(rows[i], n - lag * i, first);
      }
    }
    for (int n = lag * last_row; n < panel_width; ++n) {
      dither_pixel(rows[0], n, first);
      dither_pixel(rows[1], n - lag, first);
      dither_pixel(rows[2], n - 2 * lag, first);
      dither_pixel(rows[3], n - 3 * lag, first);
    }
    for (int n = panel_width; n < panel_width + lag * last_row; ++n) {
      for (int i = (n - panel_width) / lag + 1; i < rows_in_flight; ++i) {
        dither_pixel(rows[i], n - lag * i, first);
      }
    }
  }
}

}  // namespace fast::wasm
