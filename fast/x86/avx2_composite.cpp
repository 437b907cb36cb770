// The composited panel eight pixels at a time: the shade row of each pixel
// from its heat and its column's place beside the band, the entry gathered
// from the shade table by row * 256 + colour.
#include <immintrin.h>

#include <algorithm>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

MODE13_AVX2 void composite_panel_avx2(const std::uint8_t* field, const std::uint8_t* shade,
                                      std::int16_t band_low, std::int16_t band_high,
                                      std::uint8_t* panel, std::size_t stride) {
  // The limits compare as unsigned 16-bit values; columns are 0..127, so
  // the limits count only up to 128.
  const int low = std::min<int>(static_cast<std::uint16_t>(band_low), 128);
  const int high = std::min<int>(static_cast<std::uint16_t>(band_high), 128);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i heat_limit = _mm256_set1_epi32(low + 1);  // x < low + 1: the heat ramp
  const __m256i cold_limit = _mm256_set1_epi32(high);     // x >= high: the cold ramp
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const auto* table = reinterpret_cast<const int*>(shade);
  for (int r = 0; r < panel_height; ++r) {
    const std::uint8_t* h = field + r * panel_width;
    const std::uint8_t* src = panel + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = panel + static_cast<std::size_t>(r) * stride + panel_width;
    for (int x = 0; x < panel_width; x += 8) {
      std::uint64_t heat8 = 0;
      std::uint64_t colour8 = 0;
      __builtin_memcpy(&heat8, h + x, sizeof heat8);
      __builtin_memcpy(&colour8, src + x, sizeof colour8);
      const __m256i heat = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(heat8)));
      const __m256i colour =
          _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(colour8)));
      const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      const __m256i in_heat = _mm256_cmpgt_epi32(heat_limit, column);
      const __m256i in_cold = _mm256_andnot_si256(
          in_heat, _mm256_cmpgt_epi32(_mm256_add_epi32(column, _mm256_set1_epi32(1)), cold_limit));
      const __m256i sixteenths = _mm256_srli_epi32(heat, 4);
      const __m256i heat_row = _mm256_add_epi32(sixteenths, _mm256_set1_epi32(32));
      const __m256i cold_row = _mm256_add_epi32(sixteenths, _mm256_set1_epi32(48));
      const __m256i fade_row = _mm256_sub_epi32(_mm256_set1_epi32(31), _mm256_srli_epi32(heat, 3));
      const __m256i row =
          _mm256_blendv_epi8(_mm256_blendv_epi8(fade_row, cold_row, in_cold), heat_row, in_heat);
      const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(row, 8), colour);
      const __m256i shaded = _mm256_and_si256(_mm256_i32gather_epi32(table, index, 1), byte);
      const __m256i words = _mm256_packus_epi32(shaded, shaded);
      const __m256i bytes = _mm256_packus_epi16(words, words);
      const auto lo = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0));
      const auto hi = static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4));
      const std::uint64_t eight = std::uint64_t{lo} | std::uint64_t{hi} << 32;
      __builtin_memcpy(dst + x, &eight, sizeof eight);
    }
  }
}

}  // namespace fast::x86
