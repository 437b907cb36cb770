// The blur window eight outputs at a time: the palette entries as packed
// words, the 1-2-1 sums down and across in vector adds (across by shifting
// lanes in registers: read back at an offset, the stored sums would wait
// for their stores), the match table's places from the summed colours. The
// entries and the matches are read one by one: on these processors that is
// quicker than gathering them. Frames whose square reads its own output
// keep the literal order (blur_square_in_order).
#include <immintrin.h>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int square = 64;
constexpr int dest_x = 256;
constexpr int span = square + 2;              // the ring's columns
constexpr int span_vectors = (span + 7) / 8;  // 9: the last one partly past the ring

// Packed entries of the ring's 66 pixels from `src`, built in registers
// (stored, the vectors are read back whole: a vector read of words just
// stored one by one would wait for the stores); the columns past the ring
// are 0, and nothing past it is read.
MODE13_AVX2 inline void pack_row(const Tables& t, const std::uint8_t* src, __m256i* out) {
  const std::uint32_t* packed = t.packed.data();
  for (int i = 0; i < span_vectors - 1; ++i) {
    const std::uint8_t* s = src + 8 * i;
    out[i] = _mm256_setr_epi32(static_cast<int>(packed[s[0]]), static_cast<int>(packed[s[1]]),
                               static_cast<int>(packed[s[2]]), static_cast<int>(packed[s[3]]),
                               static_cast<int>(packed[s[4]]), static_cast<int>(packed[s[5]]),
                               static_cast<int>(packed[s[6]]), static_cast<int>(packed[s[7]]));
  }
  static_assert(span == 8 * (span_vectors - 1) + 2);
  const std::uint8_t* s = src + 8 * (span_vectors - 1);
  out[span_vectors - 1] = _mm256_setr_epi32(static_cast<int>(packed[s[0]]),
                                            static_cast<int>(packed[s[1]]), 0, 0, 0, 0, 0, 0);
}

// Lanes 1..8 and 2..9 of `v` followed by `next`.
MODE13_AVX2 inline __m256i next_1(__m256i v, __m256i next) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, 4);
}
MODE13_AVX2 inline __m256i next_2(__m256i v, __m256i next) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, 8);
}

}  // namespace

MODE13_AVX2 void blur_square_avx2(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                                  std::uint8_t* page) {
  if (blur_reads_own_output(blur_x, blur_y)) {
    blur_square_in_order(t, blur_x, blur_y, page);
    return;
  }
  __m256i rows[3][span_vectors];
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  pack_row(t, src, rows[0]);
  pack_row(t, src + page_width, rows[1]);
  const std::uint8_t* match = t.set_up->match.data();
  const __m256i red_place = _mm256_set1_epi32(63 << 12);
  const __m256i green_place = _mm256_set1_epi32(63 << 6);
  for (int y = 0; y < square; ++y) {
    const __m256i* above = rows[y % 3];
    const __m256i* centre = rows[(y + 1) % 3];
    __m256i* below = rows[(y + 2) % 3];
    pack_row(t, src + (y + 2) * page_width, below);
    __m256i column[span_vectors];
    for (int i = 0; i < span_vectors; ++i) {
      column[i] =
          _mm256_add_epi32(_mm256_add_epi32(above[i], below[i]), _mm256_slli_epi32(centre[i], 1));
    }
    std::uint8_t* out = page + y * page_width + dest_x;
    for (int i = 0; i < square / 8; ++i) {
      const __m256i sum =
          _mm256_add_epi32(_mm256_add_epi32(column[i], next_2(column[i], column[i + 1])),
                           _mm256_slli_epi32(next_1(column[i], column[i + 1]), 1));
      // r << 12 | g << 6 | b, each level the field's sum >> 4: the sum's
      // bits 4..9 to 12..17, 14..19 to 6..11, 24..29 to 0..5.
      const __m256i r = _mm256_and_si256(_mm256_slli_epi32(sum, 8), red_place);
      const __m256i g = _mm256_and_si256(_mm256_srli_epi32(sum, 8), green_place);
      // Nothing is above blue's field (at most 16 x 63 = 1008 < 1024).
      const __m256i b = _mm256_srli_epi32(sum, 24);
      const __m256i index = _mm256_or_si256(_mm256_or_si256(r, g), b);
      // Taken out of the vector two at a time into general registers.
      const __m128i first_half = _mm256_castsi256_si128(index);
      const __m128i second_half = _mm256_extracti128_si256(index, 1);
      const std::uint64_t pairs[4] = {
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(first_half)),
          static_cast<std::uint64_t>(_mm_extract_epi64(first_half, 1)),
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(second_half)),
          static_cast<std::uint64_t>(_mm_extract_epi64(second_half, 1))};
      std::uint8_t* o = out + 8 * i;
      for (const std::uint64_t pair : pairs) {
        o[0] = match[static_cast<std::uint32_t>(pair)];
        o[1] = match[pair >> 32];
        o += 2;
      }
    }
  }
}

}  // namespace fast::x86
