// Four vectors of eight consecutive states advance 32 steps at a time, each
// lane counting the states it accepts. While more than 32 accepted states
// are still wanted, as many blocks go by as cannot overshoot (each accepts
// at most 32, and at least one wanted state must be left for the end)
// before the lanes' counts are added up; the last few blocks
// are looked at one at a time, and in the block that holds the wanted state
// its place is found among the acceptance bits. A count of a run of states
// goes the same way, every block of it at once, the last few states one at
// a time.
//
// State s < top is tested as the signed (s ^ 2^31) < (top ^ 2^31); and
// s ^ 2^31 = s + 2^31 follows the same steps as s (129 * 2^31 = 2^31 mod
// 2^32), so the lanes hold the shifted states throughout.
#include "fast/x86/avx2_skip_states.h"

#include <immintrin.h>

#include "fast/draws.h"
#include "fast/x86/avx2.h"

namespace fast::x86 {

namespace {

constexpr unsigned lanes = 8;
constexpr unsigned vectors = 4;
constexpr unsigned block = lanes * vectors;
constexpr Jump block_jump = jump_of(block);
constexpr std::uint32_t sign = 0x80000000U;
// One step back is 2^32 - 1 steps on: the generator's cycle is 2^32 long.
constexpr Jump step_back = [] {
  Jump j{lcg_multiplier, lcg_increment};
  Jump all{1, 0};
  for (int bit = 0; bit < 32; ++bit) {
    all = {all.multiplier * j.multiplier, all.increment * j.multiplier + j.increment};
    j = {j.multiplier * j.multiplier, j.increment * j.multiplier + j.increment};
  }
  return all;
}();

struct Lanes {
  __m256i v[vectors];
};

MODE13_AVX2 inline void advance(Lanes& s, __m256i multiplier, __m256i increment) {
  for (__m256i& v : s.v) {
    v = _mm256_add_epi32(_mm256_mullo_epi32(v, multiplier), increment);
  }
}

MODE13_AVX2 inline std::uint32_t accepted_bits(const Lanes& s, __m256i top) {
  std::uint32_t bits = 0;
  for (unsigned i = 0; i < vectors; ++i) {
    const __m256i accepted = _mm256_cmpgt_epi32(top, s.v[i]);
    bits |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(accepted)))
            << (lanes * i);
  }
  return bits;
}

MODE13_AVX2 inline Lanes first_block(std::uint32_t shifted) {
  alignas(32) std::uint32_t first[block];
  for (std::uint32_t& s : first) {
    shifted = shifted * lcg_multiplier + lcg_increment;
    s = shifted;
  }
  Lanes s{};
  for (unsigned i = 0; i < vectors; ++i) {
    s.v[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(first + lanes * i));
  }
  return s;
}

MODE13_AVX2 inline std::size_t lane_sum(__m256i counts) {
  const __m128i four =
      _mm_add_epi32(_mm256_castsi256_si128(counts), _mm256_extracti128_si256(counts, 1));
  const __m128i two = _mm_add_epi32(four, _mm_unpackhi_epi64(four, four));
  const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, 1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(one));
}

}  // namespace

MODE13_AVX2 std::uint32_t skip_states_avx2(std::uint32_t state, std::uint32_t top,
                                           std::size_t count) {
  if (count == 0) {
    return state;
  }
  Lanes s = first_block(state ^ sign);
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(block_jump.multiplier));
  const __m256i increment = _mm256_set1_epi32(static_cast<int>(block_jump.increment));
  const __m256i top_shifted = _mm256_set1_epi32(static_cast<int>(top ^ sign));

  // `s` is always the next block not yet counted.
  std::size_t wanted = count;
  while (wanted > block) {
    // A count for each vector, so that the sums do not wait on each other.
    Lanes counts{};
    for (std::size_t n = (wanted - 1) / block; n > 0; --n) {
      for (unsigned i = 0; i < vectors; ++i) {
        // An accepted lane's compare is -1.
        counts.v[i] = _mm256_sub_epi32(counts.v[i], _mm256_cmpgt_epi32(top_shifted, s.v[i]));
      }
      advance(s, multiplier, increment);
    }
    wanted -= lane_sum(_mm256_add_epi32(_mm256_add_epi32(counts.v[0], counts.v[1]),
                                        _mm256_add_epi32(counts.v[2], counts.v[3])));
  }
  for (;;) {
    const std::uint32_t bits = accepted_bits(s, top_shifted);
    const auto accepted = static_cast<std::size_t>(__builtin_popcount(bits));
    if (accepted >= wanted) {
      // The wanted-th accepted state of the block.
      const auto place = static_cast<unsigned>(__builtin_ctz(_pdep_u32(1U << (wanted - 1), bits)));
      alignas(32) std::uint32_t states[block];
      for (unsigned i = 0; i < vectors; ++i) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(states + lanes * i), s.v[i]);
      }
      return states[place] ^ sign;
    }
    wanted -= accepted;
    advance(s, multiplier, increment);
  }
}

MODE13_AVX2 Counted count_states_avx2(std::uint32_t state, std::uint32_t top, std::uint64_t steps) {
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(block_jump.multiplier));
  const __m256i increment = _mm256_set1_epi32(static_cast<int>(block_jump.increment));
  const __m256i top_shifted = _mm256_set1_epi32(static_cast<int>(top ^ sign));
  // The 32 lanes' counts add up in 32 bits: at most 2^26 blocks a round.
  constexpr std::uint64_t round = std::uint64_t{1} << 26;
  std::size_t accepted = 0;
  std::uint64_t left = steps;
  while (left >= block) {
    const std::uint64_t blocks = left < round * block ? left / block : round;
    Lanes s = first_block(state ^ sign);
    Lanes counts{};
    for (std::uint64_t n = blocks; n > 0; --n) {
      for (unsigned i = 0; i < vectors; ++i) {
        counts.v[i] = _mm256_sub_epi32(counts.v[i], _mm256_cmpgt_epi32(top_shifted, s.v[i]));
      }
      advance(s, multiplier, increment);
    }
    accepted += lane_sum(_mm256_add_epi32(_mm256_add_epi32(counts.v[0], counts.v[1]),
                                          _mm256_add_epi32(counts.v[2], counts.v[3])));
    // The state before the next block: its first lane's, one step back is
    // the last lane's of the block before.
    alignas(32) std::uint32_t last[lanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(last), s.v[0]);
    state = (last[0] ^ sign) * step_back.multiplier + step_back.increment;
    left -= blocks * block;
  }
  for (; left > 0; --left) {
    state = state * lcg_multiplier + lcg_increment;
    accepted += state < top ? 1 : 0;
  }
  return {accepted, state};
}

}  // namespace fast::x86
