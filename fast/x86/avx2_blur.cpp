// The blur window eight outputs at a time: the palette entries gathered as
// packed words, the 1-2-1 sums down and across in vector adds, the match
// table's bytes gathered by the summed colours. Frames whose square reads
// its own output keep the literal order (blur_square_in_order).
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

// Packed entries of the ring's 66 pixels from `src`, in nine vectors; the
// last holds the two columns past 64, and nothing past the ring is read.
MODE13_AVX2 inline void pack_row(const Tables& t, const std::uint8_t* src, __m256i* out) {
  const auto* packed = reinterpret_cast<const int*>(t.packed.data());
  for (int i = 0; i < span_vectors - 1; ++i) {
    std::uint64_t eight = 0;
    __builtin_memcpy(&eight, src + 8 * i, sizeof eight);
    const __m256i colours = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    out[i] = _mm256_i32gather_epi32(packed, colours, 4);
  }
  const __m256i last = _mm256_setr_epi32(src[64], src[65], 0, 0, 0, 0, 0, 0);
  out[span_vectors - 1] = _mm256_i32gather_epi32(packed, last, 4);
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
  __m256i rows[3][span_vectors];
  alignas(32) std::array<std::uint32_t, span_vectors * 8> column{};
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  pack_row(t, src, rows[0]);
  pack_row(t, src + page_width, rows[1]);
  const auto* match = reinterpret_cast<const int*>(t.set_up->match.data());
  const __m256i six_bits = _mm256_set1_epi32(63);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  for (int y = 0; y < square; ++y) {
    const __m256i* above = rows[y % 3];
    const __m256i* centre = rows[(y + 1) % 3];
    __m256i* below = rows[(y + 2) % 3];
    pack_row(t, src + (y + 2) * page_width, below);
    for (int i = 0; i < span_vectors; ++i) {
      const __m256i sum =
          _mm256_add_epi32(_mm256_add_epi32(above[i], below[i]), _mm256_slli_epi32(centre[i], 1));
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
      const __m256i colours = _mm256_and_si256(_mm256_i32gather_epi32(match, index, 1), byte);
      const __m256i words = _mm256_packus_epi32(colours, colours);
      const __m256i bytes = _mm256_packus_epi16(words, words);
      const auto low = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0));
      const auto high = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4));
      const std::uint64_t eight = std::uint64_t{low} | std::uint64_t{high} << 32;
      __builtin_memcpy(out + x, &eight, sizeof eight);
    }
  }
}

}  // namespace fast::x86
