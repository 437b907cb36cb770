// The heat field's rise pass 32 cells at a time: the four cells a cell
// averages summed in 16-bit lanes, the gain added and the decay taken off
// (down to 0) in bytes. A row is worked out whole before it is stored, so
// every cell it reads (its own row's last cell among them) is still as the
// pass found it.
#include <immintrin.h>

#include "fast/panel.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr int columns = panel_width;  // the field's rows are the panel's
constexpr int risen_rows = 65;        // rows 0..64; row 65 is the source
constexpr int row_vectors = columns / 32;

MODE13_AVX2 inline __m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

MODE13_AVX2 void rise_heat_avx2(std::uint8_t* field) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i gain = _mm256_set1_epi8(12);
  const __m256i decay_mask = _mm256_set1_epi8(31);
  for (int r = 0; r < risen_rows; ++r) {
    std::uint8_t* f = field + r * columns;
    __m256i risen[row_vectors];
    for (int i = 0; i < row_vectors; ++i) {
      const std::uint8_t* c = f + 32 * i;
      const __m256i self = load(c);
      const __m256i left_below = load(c + columns - 1);
      const __m256i below = load(c + columns);
      const __m256i right_below = load(c + columns + 1);
      // Unpacked and packed again in the same order within each half.
      const __m256i low = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(self, zero),
                                            _mm256_unpacklo_epi8(left_below, zero)),
                           _mm256_add_epi16(_mm256_unpacklo_epi8(below, zero),
                                            _mm256_unpacklo_epi8(right_below, zero))),
          2);
      const __m256i high = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(self, zero),
                                            _mm256_unpackhi_epi8(left_below, zero)),
                           _mm256_add_epi16(_mm256_unpackhi_epi8(below, zero),
                                            _mm256_unpackhi_epi8(right_below, zero))),
          2);
      // The quarter sums are at most 255; the gain wraps as a byte does.
      const __m256i v = _mm256_add_epi8(_mm256_packus_epi16(low, high), gain);
      risen[i] = _mm256_subs_epu8(v, _mm256_and_si256(below, decay_mask));
    }
    for (int i = 0; i < row_vectors; ++i) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + 32 * i), risen[i]);
    }
  }
}

}  // namespace fast::x86
