// The gradient panel sixteen rows at a time, in the eight lanes of two
// vectors: lane i of vector v works on row r0 + 8 v + i, two pixels behind
// the row above, so that every step draws one pixel of each of sixteen rows
// at once. The two vectors' chains of a step are independent, and each
// hides the other's latency.
//
// A pixel's accumulator is 5 e(above, x) + 3 e(above, x + 1) + e(above, x - 1)
// + 7 e(left) plus its noise, as in the plain wavefront. The row above a
// lane is the lane before it, one to three steps earlier: each step's
// errors are kept shifted up by one lane, lane 0 taking lane 7 of the vector
// before, or for the first vector the last row of the strip before (kept
// pixel by pixel). A lane outside its row (before pixel 0 or past pixel 127)
// has errors of 0, which are exactly the shares that the panel's edges drop.
//
// The noise is brought into the same order first: each lane's run of
// states, eight at a time, through an 8 x 8 transposition.
#include <immintrin.h>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int lanes = 8;
constexpr int vectors = 2;
constexpr int rows = lanes * vectors;  // a strip
constexpr int lag = 2;
constexpr int steps = panel_width + lag * (rows - 1);  // 158
constexpr int strip_states = 3 * steps;
constexpr int transposed_blocks = (strip_states + lanes - 1) / lanes;
constexpr int row_states = 3 * panel_width;
// The last row of a strip, pixel by pixel, one zero before and enough after.
constexpr int edge_pixels = panel_width + 2 * lag * rows;

using Vector = __m256i;

MODE13_AVX2 inline void transpose(Vector r[8]) {
  const Vector t0 = _mm256_unpacklo_epi32(r[0], r[1]);
  const Vector t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const Vector t2 = _mm256_unpacklo_epi32(r[2], r[3]);
  const Vector t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const Vector t4 = _mm256_unpacklo_epi32(r[4], r[5]);
  const Vector t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const Vector t6 = _mm256_unpacklo_epi32(r[6], r[7]);
  const Vector t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const Vector u0 = _mm256_unpacklo_epi64(t0, t2);
  const Vector u1 = _mm256_unpackhi_epi64(t0, t2);
  const Vector u2 = _mm256_unpacklo_epi64(t1, t3);
  const Vector u3 = _mm256_unpackhi_epi64(t1, t3);
  const Vector u4 = _mm256_unpacklo_epi64(t4, t6);
  const Vector u5 = _mm256_unpackhi_epi64(t4, t6);
  const Vector u6 = _mm256_unpacklo_epi64(t5, t7);
  const Vector u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// noise[e] holds state e (shifted to its noise) of every lane's run of one
// vector; lane i's run starts 2i pixels before its row, in the states of
// the row above, which it does not use.
MODE13_AVX2 void transpose_noise(const std::uint32_t* states, int first_row, Vector* noise) {
  const std::uint32_t* run[lanes];
  for (int i = 0; i < lanes; ++i) {
    run[i] = states + row_states * (first_row + i) - 3 * lag * (first_row % rows + i);
  }
  for (int b = 0; b < transposed_blocks; ++b) {
    Vector r[lanes];
    for (int i = 0; i < lanes; ++i) {
      r[i] = _mm256_loadu_si256(reinterpret_cast<const Vector*>(run[i] + lanes * b));
    }
    transpose(r);
    for (int m = 0; m < lanes; ++m) {
      noise[lanes * b + m] = _mm256_srli_epi32(r[m], 13);
    }
  }
}

// `errors` one lane up, lane 0 taking lane 7 of `before`.
MODE13_AVX2 inline Vector shifted_up(Vector errors, Vector before) {
  return _mm256_alignr_epi8(errors, _mm256_permute2x128_si256(before, errors, 0x21), 12);
}

MODE13_AVX2 inline int lane_7(Vector v) {
  return _mm256_extract_epi32(v, 7);
}

struct Corners {
  std::int32_t left[3];
  std::int32_t right[3];
  std::int32_t left_step[3];
  std::int32_t right_step[3];
};

// Per lane: the base colour at the lane's pixel on step 0, less the noise's
// offset, and the step along its row.
MODE13_AVX2 void start_lanes(const Corners& c, int first_row, Vector base[3], Vector step[3]) {
  for (int k = 0; k < 3; ++k) {
    alignas(32) std::int32_t b[lanes];
    alignas(32) std::int32_t s[lanes];
    for (int i = 0; i < lanes; ++i) {
      const int row = first_row + i;
      const std::int32_t l = c.left[k] + row * c.left_step[k];
      const std::int32_t r = c.right[k] + row * c.right_step[k];
      s[i] = (r - l) / panel_width;
      b[i] = l - lag * (row % rows) * s[i] - 0x30000;
    }
    base[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(b));
    step[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(s));
  }
}

}  // namespace

MODE13_AVX2 void dither_panel_avx2(const demo::FrameParams& p, const std::uint32_t* states,
                                   const Tables& t, std::uint8_t* panel, std::size_t stride) {
  alignas(32) Vector noise[vectors][transposed_blocks * lanes];
  alignas(32) Vector above[vectors][3][4];  // shifted errors, by step % 4
  alignas(32) std::uint8_t colours[steps][rows];
  // The last row of the strip above (read) and of this strip (written),
  // from pixel -1 on.
  std::int32_t edge_in[3][edge_pixels] = {};
  std::int32_t edge_out[3][edge_pixels] = {};

  Corners c{};
  const Rgb6* corner[4] = {&p.top_left, &p.top_right, &p.bottom_left, &p.bottom_right};
  for (int k = 0; k < 3; ++k) {
    const auto level = [k](const Rgb6* e) { return std::int32_t{(&e->red)[k]} << 16; };
    c.left[k] = level(corner[0]);
    c.right[k] = level(corner[1]);
    c.left_step[k] = (level(corner[2]) - c.left[k]) / panel_height;
    c.right_step[k] = (level(corner[3]) - c.right[k]) / panel_height;
  }
  const auto* first = reinterpret_cast<const int*>(t.first_packed.data());
  const Vector lane_lag = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const Vector zero = _mm256_setzero_si256();
  const Vector top = _mm256_set1_epi32(0x3FFFFF);
  const Vector level_bits = _mm256_set1_epi32(0x3F << 16);
  const Vector width = _mm256_set1_epi32(panel_width);

  for (int r0 = 0; r0 < panel_height; r0 += rows) {
    Vector base[vectors][3];
    Vector step[vectors][3];
    Vector carry[vectors][3];
    Vector last[vectors][3];  // the shifted errors of the step before, kept at hand
    for (int v = 0; v < vectors; ++v) {
      transpose_noise(states, r0 + lanes * v, noise[v]);
      start_lanes(c, r0 + lanes * v, base[v], step[v]);
      for (int k = 0; k < 3; ++k) {
        carry[v][k] = zero;
        // Steps -3..-1: nothing drawn yet; the first vector's lane 0 takes
        // the row above's pixels -1, 0, 1.
        for (int j = -3; j < 0; ++j) {
          const Vector before = v == 0 ? _mm256_set1_epi32(edge_in[k][j + 3]) : zero;
          above[v][k][j + 4] = shifted_up(zero, before);
        }
        last[v][k] = above[v][k][3];
      }
    }
    for (int n = 0; n < steps; ++n) {
      Vector errors[vectors][3];
      for (int v = 0; v < vectors; ++v) {
        // Lanes whose pixel n - 2 (8 v + i) lies in the row.
        const Vector x = _mm256_sub_epi32(_mm256_set1_epi32(n - lag * lanes * v), lane_lag);
        const Vector active =
            _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x), _mm256_cmpgt_epi32(width, x));
        Vector level_sum[3];
        for (int k = 0; k < 3; ++k) {
          const Vector a1 = last[v][k];                // step n - 1: pixel x + 1 above
          const Vector a2 = above[v][k][(n + 2) % 4];  // step n - 2: pixel x above
          const Vector a3 = above[v][k][(n + 1) % 4];  // step n - 3: pixel x - 1 above
          // What the step before gives is added last: the rest is ready
          // while its errors are still being worked out.
          const Vector rest = _mm256_add_epi32(
              _mm256_add_epi32(base[v][k], noise[v][3 * n + k]),
              _mm256_add_epi32(_mm256_add_epi32(a2, _mm256_slli_epi32(a2, 2)), a3));
          const Vector sum = _mm256_add_epi32(
              rest, _mm256_add_epi32(_mm256_add_epi32(a1, _mm256_slli_epi32(a1, 1)), carry[v][k]));
          level_sum[k] = _mm256_min_epi32(_mm256_max_epi32(sum, zero), top);
          base[v][k] = _mm256_add_epi32(base[v][k], step[v][k]);
        }
        const Vector bucket = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(_mm256_srai_epi32(level_sum[0], 19), 6),
                            _mm256_slli_epi32(_mm256_srai_epi32(level_sum[1], 19), 3)),
            _mm256_srai_epi32(level_sum[2], 19));
        const Vector match = _mm256_i32gather_epi32(first, bucket, 4);
        for (int k = 0; k < 3; ++k) {
          // The level's six bits moved straight to bit 16.
          const Vector placed = k == 2 ? match : _mm256_slli_epi32(match, 16 - 8 * k);
          const Vector level = _mm256_and_si256(placed, level_bits);
          const Vector e =
              _mm256_and_si256(_mm256_srai_epi32(_mm256_sub_epi32(level_sum[k], level), 4), active);
          carry[v][k] = _mm256_sub_epi32(_mm256_slli_epi32(e, 3), e);
          errors[v][k] = e;
        }
        const Vector colour = _mm256_srli_epi32(match, 24);
        const Vector words = _mm256_packus_epi32(colour, colour);
        const Vector bytes = _mm256_packus_epi16(words, words);
        const auto lo = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0));
        const auto hi = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4));
        const std::uint64_t eight = std::uint64_t{lo} | std::uint64_t{hi} << 32;
        __builtin_memcpy(&colours[n][lanes * v], &eight, sizeof eight);
      }
      for (int k = 0; k < 3; ++k) {
        last[0][k] = shifted_up(errors[0][k], _mm256_set1_epi32(edge_in[k][n + 3]));
        for (int v = 1; v < vectors; ++v) {
          last[v][k] = shifted_up(errors[v][k], errors[v - 1][k]);
        }
        for (int v = 0; v < vectors; ++v) {
          above[v][k][n % 4] = last[v][k];
        }
        if (n >= lag * (rows - 1)) {
          edge_out[k][n - lag * (rows - 1) + 1] = lane_7(errors[vectors - 1][k]);
        }
      }
    }
    for (int i = 0; i < rows; ++i) {
      std::uint8_t* out = panel + static_cast<std::size_t>(r0 + i) * stride;
      for (int px = 0; px < panel_width; ++px) {
        out[px] = colours[px + lag * i][i];
      }
    }
    __builtin_memcpy(edge_in, edge_out, sizeof edge_in);
  }
}

}  // namespace fast::x86
