// The generator's accepted states, 32 at a time: four vectors of eight
// consecutive states each advance by 32 steps at once (one multiply and one
// add); the rejected lanes are squeezed out by a permutation chosen by the
// acceptance mask, and the accepted ones stored in order.
#include <immintrin.h>

#include <array>

#include "fast/draws.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr unsigned lanes = 8;
constexpr unsigned vectors = 4;
constexpr Jump one_step = jump_of(1);
constexpr Jump block_jump = jump_of(lanes * vectors);

// For each mask of accepted lanes, the accepted lanes' numbers first, one a
// byte.
constexpr std::array<std::uint64_t, 256> squeeze = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t order = 0;
    unsigned n = 0;
    for (unsigned lane = 0; lane < lanes; ++lane) {
      if ((mask & (1U << lane)) != 0) {
        order |= std::uint64_t{lane} << (8 * n++);
      }
    }
    table[mask] = order;
  }
  return table;
}();

}  // namespace

MODE13_AVX2 std::uint32_t draw_states_avx2(std::uint32_t state, std::uint32_t top,
                                           std::uint32_t* out, std::size_t count) {
  if (count == 0) {
    return state;
  }
  alignas(32) std::uint32_t first[lanes * vectors];
  for (std::uint32_t& s : first) {
    state = state * one_step.multiplier + one_step.increment;
    s = state;
  }
  __m256i v[vectors];
  for (unsigned i = 0; i < vectors; ++i) {
    v[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + lanes * i));
  }
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(block_jump.multiplier));
  const __m256i increment = _mm256_set1_epi32(static_cast<int>(block_jump.increment));
  // Unsigned s < top as signed (s ^ 2^31) < (top ^ 2^31).
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000U));
  const __m256i top_signed = _mm256_set1_epi32(static_cast<int>(top ^ 0x80000000U));
  std::size_t n = 0;
  for (;;) {
    for (const __m256i& vector : v) {
      const __m256i accepted = _mm256_cmpgt_epi32(top_signed, _mm256_xor_si256(vector, sign));
      const auto mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(accepted)));
      const __m256i order =
          _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(squeeze[mask])));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
                          _mm256_permutevar8x32_epi32(vector, order));
      n += static_cast<unsigned>(__builtin_popcount(mask));
    }
    if (n >= count) {
      return out[count - 1];
    }
    for (__m256i& s : v) {
      s = _mm256_add_epi32(_mm256_mullo_epi32(s, multiplier), increment);
    }
  }
}

}  // namespace fast::x86
