// The blur window eight outputs at a time: the palette entries as packed
// words, the 1-2-1 sums down and across in vector adds, the match table's
// places from the summed colours. The entries and the matches are read one
// by one: on these processors that is quicker than gathering them. Frames
// whose square reads its own output keep the literal order
// (blur_square_in_order).
#include <immintrin.h>

#include <array>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int square = 64;
constexpr int dest_x = 256;
constexpr int span = square + 2;              // the ring's columns
constexpr int span_vectors = (span + 7) / 8;  // 9: the last one partly past the ring

// Packed entries of the ring's 66 pixels from `src`, in nine vectors' room;
// the columns past the ring are 0, and nothing past it is read.
inline void pack_row(const Tables& t, const std::uint8_t* src, std::uint32_t* out) {
  for (int i = 0; i < span; ++i) {
    out[i] = t.packed[src[i]];
  }
}

MODE13_AVX2 inline __m256i load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

MODE13_AVX2 void blur_square_avx2(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                                  std::uint8_t* page) {
  if (blur_reads_own_output(blur_x, blur_y)) {
    blur_square_in_order(t, blur_x, blur_y, page);
    return;
  }
  alignas(32) std::uint32_t rows[3][span_vectors * 8] = {};
  alignas(32) std::uint32_t places[square];
  alignas(32) std::array<std::uint32_t, span_vectors * 8> column{};
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  pack_row(t, src, rows[0]);
  pack_row(t, src + page_width, rows[1]);
  const std::uint8_t* match = t.set_up->match.data();
  const __m256i six_bits = _mm256_set1_epi32(63);
  for (int y = 0; y < square; ++y) {
    const std::uint32_t* above = rows[y % 3];
    const std::uint32_t* centre = rows[(y + 1) % 3];
    std::uint32_t* below = rows[(y + 2) % 3];
    pack_row(t, src + (y + 2) * page_width, below);
    for (int i = 0; i < span_vectors; ++i) {
      const __m256i sum =
          _mm256_add_epi32(_mm256_add_epi32(load(above + 8 * i), load(below + 8 * i)),
                           _mm256_slli_epi32(load(centre + 8 * i), 1));
      _mm256_store_si256(reinterpret_cast<__m256i*>(column.data() + 8 * i), sum);
    }
    std::uint8_t* out = page + y * page_width + dest_x;
    for (int x = 0; x < square; x += 8) {
      const __m256i sum =
          _mm256_add_epi32(_mm256_add_epi32(load(column.data() + x), load(column.data() + x + 2)),
                           _mm256_slli_epi32(load(column.data() + x + 1), 1));
      // r << 12 | g << 6 | b, each level the field's sum >> 4.
      const __m256i r = _mm256_and_si256(_mm256_srli_epi32(sum, 4), six_bits);
      const __m256i g = _mm256_and_si256(_mm256_srli_epi32(sum, 14), six_bits);
      const __m256i b = _mm256_and_si256(_mm256_srli_epi32(sum, 24), six_bits);
      const __m256i index =
          _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 12), _mm256_slli_epi32(g, 6)), b);
      _mm256_store_si256(reinterpret_cast<__m256i*>(places + x), index);
    }
    for (int x = 0; x < square; ++x) {
      out[x] = match[places[x]];
    }
  }
}

}  // namespace fast::x86
