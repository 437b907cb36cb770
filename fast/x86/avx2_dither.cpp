// The gradient panel with the three components of a pixel in one vector,
// four rows in flight as in the plain wavefront (fast/dither_panel.cpp), each
// row two pixels behind the one above.
//
// The bucket is found from the three levels' top bits gathered into one
// scalar as red | green << 3 | blue << 6, which is why this kernel looks its
// buckets up in Tables::first_by_rgb rather than Tables::first.
#include <immintrin.h>

#include <array>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int rows_in_flight = 4;
constexpr int lag = 2;
constexpr int ring_rows = 8;
// Four lanes a pixel (red, green, blue, unused), one zero pixel each side.
constexpr int error_stride = 4 * (panel_width + 2);

struct Row {
  __m128i base;
  __m128i step;
  __m128i carry;  // 7 e of the pixel to the left
  const std::uint32_t* states;
  const std::int32_t* above;  // errors of the row above, at pixel 0
  std::int32_t* errors;       // this row's errors, at pixel 0
  std::uint8_t* out;
};

MODE13_AVX2 inline __m128i load(const std::int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

MODE13_AVX2 inline void dither_pixel(Row& row, int x, const Tables& t) {
  const __m128i noise = _mm_sub_epi32(
      _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.states + 3 * x)), 13),
      _mm_set1_epi32(0x30000));
  const std::int32_t* up = row.above + 4 * x;
  const __m128i below_left = load(up - 4);   // gives 1 e
  const __m128i below = load(up);            // gives 5 e
  const __m128i below_right = load(up + 4);  // gives 3 e
  const __m128i down =
      _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(below, _mm_slli_epi32(below, 2)), below_left),
                    _mm_add_epi32(below_right, _mm_slli_epi32(below_right, 1)));
  __m128i v = _mm_add_epi32(_mm_add_epi32(row.base, row.carry), _mm_add_epi32(down, noise));
  v = _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(0x3FFFFF));
  row.base = _mm_add_epi32(row.base, row.step);

  const __m128i top_bits = _mm_srai_epi32(v, 19);
  const auto q =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi32(top_bits, top_bits)));
  const auto index = static_cast<unsigned>((q & 7) | ((q >> 13) & 0x38) | ((q >> 26) & 0x1C0));
  const BucketMatch& m = t.first_by_rgb[index];
  row.out[x] = static_cast<std::uint8_t>(m.colour);
  const __m128i e = _mm_srai_epi32(_mm_sub_epi32(v, load(m.level)), 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row.errors + 4 * x), e);
  row.carry = _mm_sub_epi32(_mm_slli_epi32(e, 3), e);
}

MODE13_AVX2 inline __m128i widened(const Rgb6& c) {
  return _mm_slli_epi32(_mm_setr_epi32(c.red, c.green, c.blue, 0), 16);
}

// Signed division by a power of two that truncates toward zero, as / does.
template <int shift>
MODE13_AVX2 inline __m128i divided(__m128i a) {
  const __m128i bias = _mm_srli_epi32(_mm_srai_epi32(a, 31), 32 - shift);
  return _mm_srai_epi32(_mm_add_epi32(a, bias), shift);
}

}  // namespace

MODE13_AVX2 void dither_panel_avx2(const demo::FrameParams& p, const std::uint32_t* states,
                                   const Tables& t, std::uint8_t* panel,
 std::size_t stride) {
  alignas(64) std::array<std::int32_t, ring_rows * error_stride> ring;
  ring.fill(0);  // on the stack: kernels may run on several threads at once
  static_assert(panel_height == 1 << 6 && panel_width == 1 << 7);
  __m128i left = widened(p.top_left);
  __m128i right = widened(p.top_right);
  const __m128i left_step = divided<6>(_mm_sub_epi32(widened(p.bottom_left), left));
  const __m128i right_step = divided<6>(_mm_sub_epi32(widened(p.bottom_right), right));
  const auto errors_of = [&ring](int r) {
    return ring.data() + ((r + ring_rows) % ring_rows) * error_stride + 4;
  };

  for (int r0 = 0; r0 < panel_height; r0 += rows_in_flight) {
    Row rows[rows_in_flight];
    for (int i = 0; i < rows_in_flight; ++i) {
      const int r = r0 + i;
      rows[i] = {left,
                 divided<7>(_mm_sub_epi32(right, left)),
                 _mm_setzero_si128(),
                 states + 3 * panel_width * r,
                 errors_of(r - 1),
                 errors_of(r),
                 panel + static_cast<std::size_t>(r) * stride};
      left = _mm_add_epi32(left, left_step);
      right = _mm_add_epi32(right, right_step);
    }
    constexpr int last_row = rows_in_flight - 1;
    for (int n = 0; n < lag * last_row; ++n) {
      for (int i = 0; i <= n / lag; ++i) {
        dither_pixel(rows[i], n - lag * i, t);
      }
    }
    for (int n = lag * last_row; n < panel_width; ++n) {
#pragma GCC unroll 8
      for (int i = 0; i < rows_in_flight; ++i) {
        dither_pixel(rows[i], n - lag * i, t);
      }
    }
    for (int n = panel_width; n < panel_width + lag * last_row; ++n) {
      for (int i = (n - panel_width) / lag + 1; i < rows_in_flight; ++i) {
        dither_pixel(rows[i], n - lag * i, t);
      }
    }
  }
}

}  // namespace fast::x86
