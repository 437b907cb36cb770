// The composited panel: the shade row of each pixel from its heat and its
// column's place beside the band, sixteen pixels at a time, and its entry in
// the shade table (row * 256 + colour) read one by one.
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
  const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i heat_limit = _mm256_set1_epi16(static_cast<short>(low + 1));   // x < low + 1
  const __m256i cold_limit = _mm256_set1_epi16(static_cast<short>(high - 1));  // x >= high
  const __m256i nibble = _mm256_set1_epi16(0x0F);
  const __m256i five_bits = _mm256_set1_epi16(0x1F);
  for (int r = 0; r < panel_height; ++r) {
    const std::uint8_t* h = field + r * panel_width;
    const std::uint8_t* src = panel + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = panel + static_cast<std::size_t>(r) * stride + panel_width;
    // The entries' places, sixteen 16-bit lanes at a time (the largest is
    // 63 * 256 + 255), taken out of the vector four at a time into
    // general registers; then the entries read one by one, which on these
    // processors is quicker than gathering them.
    for (int x = 0; x < panel_width; x += 16) {
      const __m256i heat =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + x)));
      const __m256i colour =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
      const __m256i column = _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(x)), lanes);
      const __m256i in_heat = _mm256_cmpgt_epi16(heat_limit, column);
      const __m256i in_cold = _mm256_andnot_si256(in_heat, _mm256_cmpgt_epi16(column, cold_limit));
      const __m256i sixteenths = _mm256_and_si256(_mm256_srli_epi16(heat, 4), nibble);
      const __m256i heat_row = _mm256_add_epi16(sixteenths, _mm256_set1_epi16(32));
      const __m256i cold_row = _mm256_add_epi16(sixteenths, _mm256_set1_epi16(48));
      const __m256i fade_row =
          _mm256_sub_epi16(five_bits, _mm256_and_si256(_mm256_srli_epi16(heat, 3), five_bits));
      const __m256i row =
          _mm256_blendv_epi8(_mm256_blendv_epi8(fade_row, cold_row, in_cold), heat_row, in_heat);
      const __m256i index = _mm256_add_epi16(_mm256_slli_epi16(row, 8), colour);
      const __m128i first_half = _mm256_castsi256_si128(index);
      const __m128i second_half = _mm256_extracti128_si256(index, 1);
      const std::uint64_t quads[4] = {
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(first_half)),
          static_cast<std::uint64_t>(_mm_extract_epi64(first_half, 1)),
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(second_half)),
          static_cast<std::uint64_t>(_mm_extract_epi64(second_half, 1))};
      std::uint8_t* out = dst + x;
      for (const std::uint64_t q : quads) {
        out[0] = shade[q & 0xFFFF];
        out[1] = shade[_bextr_u64(q, 16, 16)];
        out[2] = shade[_bextr_u64(q, 32, 16)];
        out[3] = shade[q >> 48];
        out += 4;
      }
    }
  }
}

}  // namespace fast::x86
