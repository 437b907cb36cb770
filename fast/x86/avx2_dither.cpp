// The gradient panel in the sixteen lanes of two vectors: lane j (lane i of
// vector v, j = 2 i + v) draws rows j, j + 16, j + 32 and j + 48 one after
// another, 512 pixels in all, starting on step 2 j, so that each row runs two
// pixels behind the row above and every step draws one pixel in each of
// sixteen rows. A lane goes on to its next row as soon as it leaves one, so
// the panel takes 542 steps, only the first and last 30 with lanes idle.
//
// A pixel's accumulator is 5 e(above, x) + 3 e(above, x + 1) + e(above, x - 1)
// + 7 e(left) plus its noise, as in the plain wavefront. The row above a lane
// of vector 1 is in the same lane of vector 0; the row above one of vector 0
// is in vector 1 one lane down, so only those errors are shifted up by a
// lane. Lane 0's row above (row 16 q - 1) is lane 15's, drawn 96 steps
// earlier: lane 15's errors are kept by step. The shares that the panel's
// edges drop are dropped by masks: a lane keeps errors of 0 outside its 512
// pixels, and on the steps where some lane is within a pixel of a row's end
// the share from the pixel to the left of pixel 0, and from above beyond
// either end, is cleared. Only those steps pay for the masking.
//
// The noise is brought into the same order first, with the base colour
// added: each lane's run of states, four at a time, through a 4 x 8
// transposition, the run moving on to the lane's next row where its row
// ends. The colours come out by step and go into their rows through 16 x 16
// byte transpositions.
#include <immintrin.h>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

using toolkit::Rgb6;

namespace fast::x86 {

namespace {

constexpr int lanes = 8;
constexpr int vectors = 2;
constexpr int lane_rows = lanes * vectors;             // 16
constexpr int rows_a_lane = panel_height / lane_rows;  // 4
constexpr int run_pixels = rows_a_lane * panel_width;  // 512
static_assert(panel_height % lane_rows == 0);
constexpr int lag = 2;
constexpr int last_lag = lag * (lane_rows - 1);  // 30
// Steps, rounded up to the unrolling and to the colours' 32 steps at a time.
constexpr int unroll = 4;
constexpr int steps = (run_pixels + last_lag + 31) / 32 * 32;  // 544
static_assert(steps % unroll == 0);
constexpr int row_states = 3 * panel_width;  // 384
constexpr int run_states = 3 * steps;
static_assert(run_states % 12 == 0, "the transposition runs three blocks of four at once");
// Lane 0 takes the last lane's errors this many steps after they were drawn:
// lane 15 draws pixel x of row 16 q - 1 on step 128 (q - 1) + 30 + x, and
// lane 0 hands it on to its pixel x - 1 on step 128 q + x - 2.
constexpr int edge_delay = panel_width - last_lag - lag;  // 96
// The unrolled blocks of steps in which some lane is on pixel 126, 127 or 0
// of a row, or outside its run: only they need the masks.
constexpr bool needs_masks(int n0) {
  const int at = n0 % panel_width;
  return at >= panel_width - unroll || at < last_lag + lag || n0 >= run_pixels;
}

using Vector = __m256i;
using Half = __m128i;

// One vector's lanes' runs of states, brought into step order a few steps at
// a time: sum[3 n + k] is component k of every lane's pixel on step n before
// the errors, its base colour plus its noise; element e of lane i's run is
// at run[i] + e. Past its last row a lane's run reads on into the rows
// below it (or the states' slack), which it does not use.
struct Transposer {
  int v = 0;
  const std::uint32_t* states = nullptr;
  const std::uint32_t* run[lanes] = {};
  Vector base[3];
  Vector step[3];
  Vector* sum = nullptr;
  // Per row of the panel: its base colour at pixel 0, less the noise's
  // offset, and its step.
  const std::int32_t (*row_base)[3] = nullptr;
  const std::int32_t (*row_step)[3] = nullptr;
};

// Lane i alone, as a blend mask.
MODE13_AVX2 inline Vector lane_mask(int i) {
  return _mm256_cmpeq_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(i));
}

// Lane i of vector t.v starts row q of its run (q 1..3) on element
// 3 (2 j + 128 q): from then on its states are that row's, and so are its
// base colour and step.
MODE13_AVX2 inline void start_row_states(Transposer& t, int i, int q) {
  const int j = vectors * i + t.v;
  t.run[i] = t.states + row_states * (j + lane_rows * q) - 3 * (lag * j + panel_width * q);
}
MODE13_AVX2 inline void start_row_colours(Transposer& t, int i, int q) {
  const int row = vectors * i + t.v + lane_rows * q;
  const Vector lane = lane_mask(i);
  for (int k = 0; k < 3; ++k) {
    t.base[k] = _mm256_blendv_epi8(t.base[k], _mm256_set1_epi32(t.row_base[row][k]), lane);
    t.step[k] = _mm256_blendv_epi8(t.step[k], _mm256_set1_epi32(t.row_step[row][k]), lane);
  }
}

MODE13_AVX2 void start_transposer(const std::uint32_t* states, const std::int32_t (*row_base)[3],
                                  const std::int32_t (*row_step)[3], int v, Vector* sum,
                                  Transposer& t) {
  t.v = v;
  t.states = states;
  t.sum = sum;
  t.row_base = row_base;
  t.row_step = row_step;
  for (int k = 0; k < 3; ++k) {
    alignas(32) std::int32_t b[lanes];
    alignas(32) std::int32_t s[lanes];
    for (int i = 0; i < lanes; ++i) {
      const int j = vectors * i + v;
      s[i] = row_step[j][k];
      b[i] = row_base[j][k] - lag * j * s[i];
      if (k == 0) {
        // The run starts 2 j pixels before its first row, in states the
        // row does not use.
        t.run[i] = states + row_states * j - 3 * lag * j;
      }
    }
    t.base[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(b));
    t.step[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(s));
  }
}

// Elements 4 b .. 4 b + 3 of every lane's run, transposed, with the base
// colours added (component k = e % 3 of element e, the bases moving on a
// step after k 2). Each load takes four elements of lane i into the lower
// half and four of lane i + 4 into the upper, so that two rounds of
// unpacking transpose them. With Changing, lane `i` starts row q of its run
// at element 4 b + 2.
template <int D, bool Changing>
MODE13_AVX2 [[gnu::always_inline]] inline void transposed_block(Transposer& t, int b, int i = 0,
                                                                int q = 0) {
  const int e0 = 4 * b;
  Vector r[4];
#pragma GCC unroll 4
  for (int l = 0; l < 4; ++l) {
    r[l] = _mm256_loadu2_m128i(reinterpret_cast<const Half*>(t.run[l + 4] + e0),
                               reinterpret_cast<const Half*>(t.run[l] + e0));
  }
  if constexpr (Changing) {
    // Two elements from the row it leaves, two from the row it starts.
    const std::uint32_t* leaving = t.run[i] + e0;
    start_row_states(t, i, q);
    const Half both =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const Half*>(leaving)),
                           _mm_loadl_epi64(reinterpret_cast<const Half*>(t.run[i] + e0 + 2)));
    Vector& pair = r[i % 4];
    pair = i < 4 ? _mm256_inserti128_si256(pair, both, 0) : _mm256_inserti128_si256(pair, both, 1);
  }
  const Vector t0 = _mm256_unpacklo_epi32(r[0], r[1]);
  const Vector t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const Vector t2 = _mm256_unpacklo_epi32(r[2], r[3]);
  const Vector t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const Vector o[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                       _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
  for (int m = 0; m < 4; ++m) {
    if (Changing && m == 2) {
      start_row_colours(t, i, q);
    }
    const int k = (4 * D + m) % 3;
    t.sum[e0 + m] = _mm256_add_epi32(_mm256_srli_epi32(o[m], 13), t.base[k]);
    if (k == 2) {
      for (int c = 0; c < 3; ++c) {
        t.base[c] = _mm256_add_epi32(t.base[c], t.step[c]);
      }
    }
  }
}

// Steps 4 g .. 4 g + 3 (elements 12 g .. 12 g + 11). Lane j = 2 i + v
// starts row q of its run on step 2 j + 128 q, element 12 i + 6 v + 384 q:
// in group 32 q + i, at its start (v 0) or halfway through its second block
// (v 1).
MODE13_AVX2 [[gnu::always_inline]] inline void transpose_steps(Transposer& t, int g) {
  const int q = g / 32;
  const int i = g % 32;
  const bool changes = q > 0 && q < rows_a_lane && i < lanes;
  if (changes && t.v == 0) {
    start_row_states(t, i, q);
    start_row_colours(t, i, q);
  }
  transposed_block<0, false>(t, 3 * g);
  if (changes && t.v == 1) {
    transposed_block<1, true>(t, 3 * g + 1, i, q);
  } else {
    transposed_block<1, false>(t, 3 * g + 1);
  }
  transposed_block<2, false>(t, 3 * g + 2);
}

// `errors` one lane up, lane 0 taking lane 7 of `before`.
MODE13_AVX2 inline Vector shifted_up(Vector errors, Vector before) {
  return _mm256_alignr_epi8(errors, _mm256_permute2x128_si256(before, errors, 0x21), 12);
}

// What the steps read and write, besides what the step before hands on in
// registers.
struct Panel {
  const Vector* sum[vectors];        // noise and base, by step
  Vector above[vectors][3][unroll];  // errors of the rows above, by step % 4
  Half (*last_lane)[3];              // vector 1's upper halves, by step
  std::uint8_t (*colours)[16];       // by step, see `lane_byte`
  const int* first;
};

// Lane j's colour among a step's sixteen bytes: lane i = j / 2 of vector
// v = j % 2; the vectors pack as lanes 0..3 of the one, 0..3 of the other,
// 4..7 of the one, 4..7 of the other.
constexpr int lane_byte(int j) {
  const int i = j / vectors;
  const int v = j % vectors;
  return (i / 4) * 8 + v * 4 + i % 4;
}
struct ByteLanes {
  int lane[16];
};
constexpr ByteLanes byte_lanes = [] {
  ByteLanes r{};
  for (int j = 0; j < lane_rows; ++j) {
    r.lane[lane_byte(j)] = j;
  }
  return r;
}();

// 32 steps of 16 byte columns (step t of column c at x[t] byte c, the
// columns 16 bytes apart from step to step) transposed: vector c holds
// column c on steps 0..31.
MODE13_AVX2 [[gnu::always_inline]] inline void transpose_bytes(const std::uint8_t* first,
                                                               Vector x[16]) {
  constexpr std::size_t pitch = 16;
  for (std::size_t t = 0; t < 16; ++t) {
    x[t] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const Half*>(first + t * pitch))),
        _mm_load_si128(reinterpret_cast<const Half*>(first + (t + 16) * pitch)), 1);
  }
  for (int round = 0; round < 4; ++round) {
    Vector y[16];
    for (int i = 0; i < 8; ++i) {
      y[2 * i] = _mm256_unpacklo_epi8(x[i], x[i + 8]);
      y[2 * i + 1] = _mm256_unpackhi_epi8(x[i], x[i + 8]);
    }
    for (int i = 0; i < 16; ++i) {
      x[i] = y[i];
    }
  }
}

// The colours from step order into each lane's run of pixels, with room for
// the pixels before its first and after its last that the first and last
// steps give, then the runs out as rows.
constexpr int margin = 32;
constexpr int wide_pixels = margin + steps;
static_assert(last_lag <= margin && steps % 32 == 0);
MODE13_AVX2 void write_rows(const std::uint8_t (*colours)[16], std::uint8_t* out,
                            std::size_t stride) {
  alignas(32) std::uint8_t wide[lane_rows][wide_pixels];
  for (int n0 = 0; n0 < steps; n0 += 32) {
    Vector x[16];
    transpose_bytes(colours[n0], x);
    for (int b = 0; b < 16; ++b) {
      const int j = byte_lanes.lane[b];
      _mm256_storeu_si256(reinterpret_cast<Vector*>(&wide[j][margin + n0 - lag * j]), x[b]);
    }
  }
  for (int j = 0; j < lane_rows; ++j) {
    for (int q = 0; q < rows_a_lane; ++q) {
      std::uint8_t* row = out + static_cast<std::size_t>(j + lane_rows * q) * stride;
      for (int px = 0; px < panel_width; px += 32) {
        _mm256_storeu_si256(reinterpret_cast<Vector*>(row + px),
                            _mm256_load_si256(reinterpret_cast<const Vector*>(
                                &wide[j][margin + panel_width * q + px])));
      }
    }
  }
}

// `near` holds, per vector and component, what the step before gives this
// one: 7 e of the pixel to the left plus 3 e of the pixel above and to the
// right. Only it is on the chain from step to step.
template <int R, bool Masked>
MODE13_AVX2 [[gnu::always_inline]] inline void step(Panel& s, Vector (&near)[vectors][3], int n) {
  const Vector zero = _mm256_setzero_si256();
  const Vector top = _mm256_set1_epi32(0x3FFFFF);
  const Vector level_bits = _mm256_set1_epi32(0x3F << 16);
  constexpr int a2 = (R + unroll - 2) % unroll;  // step n - 2: pixel x above
  constexpr int a3 = (R + unroll - 3) % unroll;  // step n - 3: pixel x - 1 above
  // Per vector: each lane's pixel in its row, and whether it is in its run.
  Vector pixel[vectors];
  Vector active[vectors];
  if constexpr (Masked) {
    for (int v = 0; v < vectors; ++v) {
      constexpr int l = lag * vectors;
      const Vector place =
          _mm256_sub_epi32(_mm256_set1_epi32(n - lag * v),
                           _mm256_setr_epi32(0, l, 2 * l, 3 * l, 4 * l, 5 * l, 6 * l, 7 * l));
      pixel[v] = _mm256_and_si256(place, _mm256_set1_epi32(panel_width - 1));
      active[v] =
          _mm256_cmpeq_epi32(_mm256_and_si256(place, _mm256_set1_epi32(~(run_pixels - 1))), zero);
    }
  }
  Vector match[vectors];
  Vector clamped[vectors][3];
  for (int v = 0; v < vectors; ++v) {
    // Pixel 0 takes nothing from above and to the left.
    const Vector left_above = Masked ? _mm256_cmpeq_epi32(pixel[v], zero) : zero;
    for (int k = 0; k < 3; ++k) {
      const Vector up2 = s.above[v][k][a2];
      const Vector up3 =
          Masked ? _mm256_andnot_si256(left_above, s.above[v][k][a3]) : s.above[v][k][a3];
      // What the step before gives is added last: the rest is ready while
      // its errors are still being worked out.
      const Vector rest = _mm256_add_epi32(_mm256_add_epi32(s.sum[v][3 * n + k], up3),
                                           _mm256_add_epi32(up2, _mm256_slli_epi32(up2, 2)));
      const Vector sum = _mm256_add_epi32(rest, near[v][k]);
      clamped[v][k] = _mm256_min_epi32(_mm256_max_epi32(sum, zero), top);
    }
    const Vector bucket =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srai_epi32(clamped[v][0], 19), 6),
                                        _mm256_slli_epi32(_mm256_srai_epi32(clamped[v][1], 19), 3)),
                        _mm256_srai_epi32(clamped[v][2], 19));
    match[v] = _mm256_i32gather_epi32(s.first, bucket, 4);
  }
  Vector errors[vectors][3];
  for (int v = 0; v < vectors; ++v) {
    for (int k = 0; k < 3; ++k) {
      // The level's six bits moved straight to bit 16.
      const Vector placed = k == 2 ? match[v] : _mm256_slli_epi32(match[v], 16 - 8 * k);
      Vector e = _mm256_srai_epi32(
          _mm256_sub_epi32(clamped[v][k], _mm256_and_si256(placed, level_bits)), 4);
      if constexpr (Masked) {
        e = _mm256_and_si256(e, active[v]);
      }
      errors[v][k] = e;
    }
  }
  // Lane 0's row above on this step: lane 15's, edge_delay steps ago (for
  // the panel's first row, lane 15's idle steps before its first pixel).
  const Half* edge = n >= edge_delay ? s.last_lane[n - edge_delay] : nullptr;
  // The last pixel of a row gives nothing to the right, and the pixel
  // before it takes nothing from beyond the row above's end.
  Vector last[vectors];
  Vector before_last[vectors];
  if constexpr (Masked) {
    for (int v = 0; v < vectors; ++v) {
      last[v] = _mm256_cmpeq_epi32(pixel[v], _mm256_set1_epi32(panel_width - 1));
      before_last[v] = _mm256_cmpeq_epi32(pixel[v], _mm256_set1_epi32(panel_width - 2));
    }
  }
  for (int k = 0; k < 3; ++k) {
    const Vector before =
        edge != nullptr ? _mm256_broadcastsi128_si256(edge[k]) : _mm256_setzero_si256();
    for (int v = 0; v < vectors; ++v) {
      const Vector above = v == 0 ? shifted_up(errors[vectors - 1][k], before) : errors[v - 1][k];
      const Vector e = errors[v][k];
      if constexpr (Masked) {
        const Vector seven =
            _mm256_andnot_si256(last[v], _mm256_sub_epi32(_mm256_slli_epi32(e, 3), e));
        const Vector three = _mm256_andnot_si256(
            before_last[v], _mm256_add_epi32(above, _mm256_slli_epi32(above, 1)));
        near[v][k] = _mm256_add_epi32(seven, three);
      } else {
        // 7 e + 3 above as 4 (2 e + above) - (e + above): four operations, not five.
        const Vector both = _mm256_add_epi32(e, above);
        near[v][k] = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(both, e), 2), both);
      }
      s.above[v][k][R] = above;
    }
    s.last_lane[n][k] = _mm256_extracti128_si256(errors[vectors - 1][k], 1);
  }
  // The colours (each word's top byte): vector 0's into bytes 0..3 of each
  // half, vector 1's into bytes 4..7, the two halves' first eight bytes then
  // side by side.
  const Vector words =
      _mm256_packus_epi32(_mm256_srli_epi32(match[0], 24), _mm256_srli_epi32(match[1], 24));
  const Vector bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
  _mm_store_si128(reinterpret_cast<Half*>(s.colours[n]), _mm256_castsi256_si128(bytes));
}

template <bool Masked>
MODE13_AVX2 [[gnu::always_inline]] inline void four_steps(Panel& s, Vector (&near)[vectors][3],
                                                          int n) {
  step<0, Masked>(s, near, n);
  step<1, Masked>(s, near, n + 1);
  step<2, Masked>(s, near, n + 2);
  step<3, Masked>(s, near, n + 3);
}

}  // namespace

MODE13_AVX2 void dither_panel_avx2(const demo::FrameParams& p, const std::uint32_t* states,
                                   const Tables& t, std::uint8_t* panel, std::size_t stride) {
  alignas(32) Vector sums[vectors][run_states];
  alignas(32) std::uint8_t colours[steps][16];
  alignas(32) Half last_lane[steps][3];

  // Each row's edges as the literal walk adds them up, its pixel step, and
  // its base colour at pixel 0 less the noise's offset.
  alignas(32) std::int32_t row_base[panel_height][3];
  alignas(32) std::int32_t row_step[panel_height][3];
  for (int k = 0; k < 3; ++k) {
    const auto level = [k](const Rgb6& e) { return std::int32_t{(&e.red)[k]} << 16; };
    const std::int32_t left = level(p.top_left);
    const std::int32_t right = level(p.top_right);
    const std::int32_t left_step = (level(p.bottom_left) - left) / panel_height;
    const std::int32_t right_step = (level(p.bottom_right) - right) / panel_height;
    for (int row = 0; row < panel_height; ++row) {
      const std::int32_t l = left + row * left_step;
      row_step[row][k] = (right + row * right_step - l) / panel_width;
      row_base[row][k] = l - 0x30000;
    }
  }
  for (int v = 0; v < vectors; ++v) {
    Transposer noise;
    start_transposer(states, row_base, row_step, v, sums[v], noise);
    for (int g = 0; g < steps / unroll; ++g) {
      transpose_steps(noise, g);
    }
  }

  Panel s{};  // the rows above the first: none, all zero
  for (int v = 0; v < vectors; ++v) {
    s.sum[v] = sums[v];
  }
  s.last_lane = last_lane;
  s.colours = colours;
  s.first = reinterpret_cast<const int*>(t.first_packed.data());
  Vector near[vectors][3] = {};
  for (int n = 0; n < steps; n += unroll) {
    if (needs_masks(n)) {
      four_steps<true>(s, near, n);
    } else {
      four_steps<false>(s, near, n);
    }
  }
  write_rows(colours, panel, stride);
}

}  // namespace fast::x86
