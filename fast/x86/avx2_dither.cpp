// The gradient panel in strips of 8 x `vectors` rows, in the eight lanes of
// `vectors` vectors: lane i of vector v holds strip row j = vectors * i + v,
// each row two pixels behind the row above, so that every step draws one
// pixel of every row of the strip at once. The vectors' chains of a step are
// independent, and each hides the others' latency.
//
// A pixel's accumulator is 5 e(above, x) + 3 e(above, x + 1) + e(above, x - 1)
// + 7 e(left) plus its noise, as in the plain wavefront. The row above a row
// of vector v > 0 is in the same lane of vector v - 1; the row above one of
// vector 0 is in the last vector one lane down, so only those errors are
// shifted up by a lane, lane 0 taking the strip above's last row. A lane
// outside its row (before pixel 0 or past pixel 127) keeps errors of 0,
// which are exactly the shares that the panel's edges drop; only the steps
// where some lane is outside pay for the masking.
//
// The noise is brought into the same order first, with the base colour
// added: each lane's run of states, four at a time, through a 4 x 8
// transposition. The colours come out by step and go into their rows
// through 16 x 16 byte transpositions.
#include <immintrin.h>

#include <algorithm>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int lanes = 8;
constexpr int vectors = 2;
constexpr int rows = lanes * vectors;  // a strip
static_assert(panel_height % rows == 0);
constexpr int lag = 2;
constexpr int last_lag = lag * (rows - 1);
// Steps of a strip, rounded up to the unrolling and to the colours' 32
// steps at a time.
constexpr int unroll = 4;
constexpr int steps = (panel_width + last_lag + 31) / 32 * 32;
// Every lane is inside its row from step last_lag to step 127; the masked
// steps are the unrolled blocks around them.
constexpr int first_full_step = (last_lag + unroll - 1) / unroll * unroll;
constexpr int last_full_step = panel_width;  // exclusive
static_assert(last_full_step % unroll == 0 && first_full_step < last_full_step);
constexpr int strip_states = 3 * steps;
static_assert(strip_states % 12 == 0, "the transposition runs three blocks of four at once");
constexpr int row_states = 3 * panel_width;
// Steps between the strip's last row drawing pixel x (step x + last_lag)
// and the strip below's first row taking it (step x - 2, to hand it on as
// the upper right of its pixel x - 1).
constexpr int edge_delay = last_lag + lag;
// The last vector's errors of a strip, upper halves, kept for the strip
// below (lane 7 is the strip's last row), with room for the steps the strip
// below reads past the last one (all zero).
constexpr int edge_steps = steps + edge_delay;
// A step's colours: 16 bytes for each two vectors.
constexpr int halves = vectors / 2;

using Vector = __m256i;
using Half = __m128i;

struct Corners {
  std::int32_t left[3];
  std::int32_t right[3];
  std::int32_t left_step[3];
  std::int32_t right_step[3];
};

// Elements 4 (b + D) .. 4 (b + D) + 3 of every lane's run, transposed, with
// the base colours added (component k = e % 3 of element e, the bases moving
// on a step after k 2). Each load takes four elements of lane i into the
// lower half and four of lane i + 4 into the upper, so that two rounds of
// unpacking transpose them.
template <int D>
MODE13_AVX2 [[gnu::always_inline]] inline void transposed_block(const std::uint32_t* const* run,
                                                                int b, Vector (&base)[3],
                                                                const Vector (&step)[3],
                                                                Vector* sum) {
  const int e0 = 4 * (b + D);
  Vector r[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_loadu2_m128i(reinterpret_cast<const Half*>(run[i + 4] + e0),
                               reinterpret_cast<const Half*>(run[i] + e0));
  }
  const Vector t0 = _mm256_unpacklo_epi32(r[0], r[1]);
  const Vector t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const Vector t2 = _mm256_unpacklo_epi32(r[2], r[3]);
  const Vector t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const Vector o[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                       _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
  for (int m = 0; m < 4; ++m) {
    const int k = (4 * D + m) % 3;
    sum[e0 + m] = _mm256_add_epi32(_mm256_srli_epi32(o[m], 13), base[k]);
    if (k == 2) {
      for (int q = 0; q < 3; ++q) {
        base[q] = _mm256_add_epi32(base[q], step[q]);
      }
    }
  }
}

// sum[3 n + k] is component k of every lane's pixel on step n before the
// errors: its base colour plus its noise. Lane i of vector v works on strip
// row j = vectors * i + v, which starts on step 2 j; its run of states
// starts 2 j pixels before the row, in states the row does not use.
MODE13_AVX2 void noise_and_base(const std::uint32_t* states, const Corners& c, int r0, int v,
                                Vector* sum) {
  const std::uint32_t* run[lanes];
  Vector base[3];
  Vector step[3];
  for (int k = 0; k < 3; ++k) {
    alignas(32) std::int32_t b[lanes];
    alignas(32) std::int32_t s[lanes];
    for (int i = 0; i < lanes; ++i) {
      const int j = vectors * i + v;
      const int row = r0 + j;
      const std::int32_t l = c.left[k] + row * c.left_step[k];
      const std::int32_t r = c.right[k] + row * c.right_step[k];
      s[i] = (r - l) / panel_width;
      b[i] = l - lag * j * s[i] - 0x30000;
      if (k == 0) {
        run[i] = states + row_states * row - 3 * lag * j;
      }
    }
    base[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(b));
    step[k] = _mm256_load_si256(reinterpret_cast<const Vector*>(s));
  }
  for (int b = 0; b < strip_states / 4; b += 3) {
    transposed_block<0>(run, b, base, step, sum);
    transposed_block<1>(run, b, base, step, sum);
    transposed_block<2>(run, b, base, step, sum);
  }
}

// `errors` one lane up, lane 0 taking lane 7 of `before`.
MODE13_AVX2 inline Vector shifted_up(Vector errors, Vector before) {
  return _mm256_alignr_epi8(errors, _mm256_permute2x128_si256(before, errors, 0x21), 12);
}

// What a strip's steps read and write, besides what the step before hands
// on in registers.
struct Strip {
  const Vector* sum[vectors];           // noise and base, by step
  Vector above[vectors][3][unroll];     // errors of the rows above, by step % 4
  const Half* edge_in;                  // the strip above's last vector (upper halves)
  Half* edge_out;                       // this strip's, by step and component
  std::uint8_t (*colours)[halves][16];  // by step, see `row_byte`
  const int* first;
};

// Strip row j's colour on a step: lane i = j / vectors of vector
// v = j % vectors. Vectors 2h and 2h + 1 pack into half h as lanes 0..3 of
// the one, 0..3 of the other, 4..7 of the one, 4..7 of the other.
struct Place {
  int half;
  int byte;
};
constexpr Place row_byte(int j) {
  const int i = j / vectors;
  const int v = j % vectors;
  return {v / 2, (i / 4) * 8 + (v % 2) * 4 + i % 4};
}

// Which row's colours are byte b of half h.
struct ByteRows {
  int row[halves][16];
};
constexpr ByteRows byte_rows = [] {
  ByteRows r{};
  for (int j = 0; j < rows; ++j) {
    r.row[row_byte(j).half][row_byte(j).byte] = j;
  }
  return r;
}();

// 32 steps of 16 byte columns (step t of column c at x[t] byte c, the
// columns 16 bytes apart from step to step) transposed: vector c holds
// column c on steps 0..31.
MODE13_AVX2 [[gnu::always_inline]] inline void transpose_bytes(const std::uint8_t* first,
                                                               std::size_t pitch, Vector x[16]) {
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

// The strip's colours from step order into its rows. They go into rows
// with room for the pixels before 0 and past 127 that the first and last
// steps give, then the rows out.
constexpr int margin = 2 * lanes * vectors;
MODE13_AVX2 void write_rows(const std::uint8_t (*colours)[halves][16], std::uint8_t* out,
                            std::size_t stride) {
  alignas(32) std::uint8_t wide[rows][margin + panel_width + margin];
  constexpr std::size_t pitch = sizeof colours[0];
  for (int n0 = 0; n0 < steps; n0 += 32) {
    for (int h = 0; h < halves; ++h) {
      Vector x[16];
      transpose_bytes(colours[n0][h], pitch, x);
      for (int b = 0; b < 16; ++b) {
        const int j = byte_rows.row[h][b];
        _mm256_storeu_si256(reinterpret_cast<Vector*>(&wide[j][margin + n0 - lag * j]), x[b]);
      }
    }
  }
  for (int j = 0; j < rows; ++j) {
    std::uint8_t* row = out + static_cast<std::size_t>(j) * stride;
    for (int px = 0; px < panel_width; px += 32) {
      _mm256_storeu_si256(
          reinterpret_cast<Vector*>(row + px),
          _mm256_load_si256(reinterpret_cast<const Vector*>(&wide[j][margin + px])));
    }
  }
}

// `near` holds, per vector and component, what the step before gives this
// one: 7 e of the pixel to the left plus 3 e of the pixel above and to the
// right. Only it is on the chain from step to step.
template <int R, bool Masked>
MODE13_AVX2 [[gnu::always_inline]] inline void step(Strip& s, Vector (&near)[vectors][3], int n) {
  const Vector zero = _mm256_setzero_si256();
  const Vector top = _mm256_set1_epi32(0x3FFFFF);
  const Vector level_bits = _mm256_set1_epi32(0x3F << 16);
  constexpr int a2 = (R + unroll - 2) % unroll;  // step n - 2: pixel x above
  constexpr int a3 = (R + unroll - 3) % unroll;  // step n - 3: pixel x - 1 above
  Vector match[vectors];
  Vector clamped[vectors][3];
  for (int v = 0; v < vectors; ++v) {
    for (int k = 0; k < 3; ++k) {
      const Vector up2 = s.above[v][k][a2];
      // What the step before gives is added last: the rest is ready while
      // its errors are still being worked out.
      const Vector rest = _mm256_add_epi32(_mm256_add_epi32(s.sum[v][3 * n + k], s.above[v][k][a3]),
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
    Vector active = zero;
    if constexpr (Masked) {
      // Lanes whose pixel n - 2 j lies in the row.
      constexpr int l = lag * vectors;
      const Vector x =
          _mm256_sub_epi32(_mm256_set1_epi32(n - lag * v),
                           _mm256_setr_epi32(0, l, 2 * l, 3 * l, 4 * l, 5 * l, 6 * l, 7 * l));
      active = _mm256_cmpeq_epi32(_mm256_and_si256(x, _mm256_set1_epi32(~(panel_width - 1))), zero);
    }
    for (int k = 0; k < 3; ++k) {
      // The level's six bits moved straight to bit 16.
      const Vector placed = k == 2 ? match[v] : _mm256_slli_epi32(match[v], 16 - 8 * k);
      Vector e = _mm256_srai_epi32(
          _mm256_sub_epi32(clamped[v][k], _mm256_and_si256(placed, level_bits)), 4);
      if constexpr (Masked) {
        e = _mm256_and_si256(e, active);
      }
      errors[v][k] = e;
    }
  }
  for (int k = 0; k < 3; ++k) {
    // Vector 0 takes the last vector's errors one lane down, lane 0 the
    // strip above's last row, edge_delay steps after that row drew them.
    const Vector before = _mm256_broadcastsi128_si256(s.edge_in[3 * (n + edge_delay) + k]);
    for (int v = 0; v < vectors; ++v) {
      const Vector above = v == 0 ? shifted_up(errors[vectors - 1][k], before) : errors[v - 1][k];
      const Vector e = errors[v][k];
      near[v][k] = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(e, 3), e),
                                    _mm256_add_epi32(above, _mm256_slli_epi32(above, 1)));
      s.above[v][k][R] = above;
    }
    s.edge_out[3 * n + k] = _mm256_extracti128_si256(errors[vectors - 1][k], 1);
  }
  for (int h = 0; h < halves; ++h) {
    const Vector words = _mm256_packus_epi32(_mm256_srli_epi32(match[2 * h], 24),
                                             _mm256_srli_epi32(match[2 * h + 1], 24));
    const Vector bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_store_si128(reinterpret_cast<Half*>(s.colours[n][h]), _mm256_castsi256_si128(bytes));
  }
}

template <bool Masked>
MODE13_AVX2 [[gnu::always_inline]] inline void steps_from(Strip& s, Vector (&near)[vectors][3],
                                                          int from, int to) {
  for (int n = from; n < to; n += unroll) {
    step<0, Masked>(s, near, n);
    step<1, Masked>(s, near, n + 1);
    step<2, Masked>(s, near, n + 2);
    step<3, Masked>(s, near, n + 3);
  }
}

}  // namespace

MODE13_AVX2 void dither_panel_avx2(const demo::FrameParams& p, const std::uint32_t* states,
                                   const Tables& t, std::uint8_t* panel, std::size_t stride) {
  alignas(32) Vector sums[vectors][strip_states];
  alignas(32) std::uint8_t colours[steps][halves][16];
  // Two strips' last vectors, the one above and this one, upper halves.
  // The first strip's row above: none, all zero.
  alignas(32) static const Half no_edge[3 * edge_steps] = {};
  alignas(32) Half edges[2][3 * edge_steps];
  for (auto& e : edges) {
    // Past the last step: read by the strip below, written by no step.
    std::fill(e + 3 * steps, e + 3 * edge_steps, _mm_setzero_si128());
  }

  Corners c{};
  const Rgb6* corner[4] = {&p.top_left, &p.top_right, &p.bottom_left, &p.bottom_right};
  for (int k = 0; k < 3; ++k) {
    const auto level = [k](const Rgb6* e) { return std::int32_t{(&e->red)[k]} << 16; };
    c.left[k] = level(corner[0]);
    c.right[k] = level(corner[1]);
    c.left_step[k] = (level(corner[2]) - c.left[k]) / panel_height;
    c.right_step[k] = (level(corner[3]) - c.right[k]) / panel_height;
  }

  Strip s{};
  for (int v = 0; v < vectors; ++v) {
    s.sum[v] = sums[v];
  }
  s.colours = colours;
  s.first = reinterpret_cast<const int*>(t.first_packed.data());
  for (int r0 = 0; r0 < panel_height; r0 += rows) {
    const int strip = r0 / rows;
    for (int v = 0; v < vectors; ++v) {
      noise_and_base(states, c, r0, v, sums[v]);
    }
    s.edge_in = strip == 0 ? no_edge : edges[(strip + 1) % 2];
    s.edge_out = edges[strip % 2];
    // Steps -3..-1: nothing drawn yet, but vector 0's lane 0 takes the row
    // above's pixels -1, 0 and 1.
    Vector near[vectors][3];
    for (int k = 0; k < 3; ++k) {
      for (int n = -3; n < 0; ++n) {
        const Vector before = _mm256_broadcastsi128_si256(s.edge_in[3 * (n + edge_delay) + k]);
        s.above[0][k][n + unroll] = shifted_up(_mm256_setzero_si256(), before);
        for (int v = 1; v < vectors; ++v) {
          s.above[v][k][n + unroll] = _mm256_setzero_si256();
        }
      }
      const Vector up = s.above[0][k][unroll - 1];
      near[0][k] = _mm256_add_epi32(up, _mm256_slli_epi32(up, 1));
      for (int v = 1; v < vectors; ++v) {
        near[v][k] = _mm256_setzero_si256();
      }
    }
    steps_from<true>(s, near, 0, first_full_step);
    steps_from<false>(s, near, first_full_step, last_full_step);
    steps_from<true>(s, near, last_full_step, steps);
    write_rows(colours, panel + static_cast<std::size_t>(r0) * stride, stride);
  }
}

}  // namespace fast::x86
