// The generator's accepted states, sixteen at a time: four vectors of four
// consecutive states each advance by sixteen steps at once (one multiply and
// one add); the rejected lanes are squeezed out by a byte shuffle chosen by
// the acceptance mask, and the accepted ones stored in order.
#include <wasm_simd128.h>

#include <array>

#include "fast/draws.h"
#include "fast/wasm/simd128_kernels.h"

namespace fast::wasm {

namespace {

constexpr unsigned lanes = 4;
constexpr unsigned vectors = 4;
constexpr Jump one_step = jump_of(1);
constexpr Jump block_jump = jump_of(lanes * vectors);

struct Shuffle {
  alignas(16) std::array<std::uint8_t, 16> bytes;
};

// For each mask of accepted lanes, the accepted lanes' bytes first; the
// rest of the vector is left zero (indices of 16 and more give 0).
constexpr std::array<Shuffle, 16> squeeze = [] {
  std::array<Shuffle, 16> table{};
  for (unsigned mask = 0; mask < 16; ++mask) {
    table[mask].bytes.fill(0xFF);
    unsigned n = 0;
    for (unsigned lane = 0; lane < lanes; ++lane) {
      if ((mask & (1U << lane)) != 0) {
        for (unsigned b = 0; b < 4; ++b) {
          table[mask].bytes[4 * n + b] = static_cast<std::uint8_t>(4 * lane + b);
        }
        ++n;
      }
    }
  }
  return table;
}();

}  // namespace

std::uint32_t draw_states_simd128(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                  std::size_t count) {
  if (count == 0) {
    return state;
  }
  alignas(16) std::uint32_t first[lanes * vectors];
  for (std::uint32_t& s : first) {
    state = state * one_step.multiplier + one_step.increment;
    s = state;
  }
  v128_t v[vectors];
  for (unsigned i = 0; i < vectors; ++i) {
    v[i] = wasm_v128_load(first + lanes * i);
  }
  const v128_t multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(block_jump.multiplier));
  const v128_t increment = wasm_i32x4_splat(static_cast<std::int32_t>(block_jump.increment));
  const v128_t top_all = wasm_i32x4_splat(static_cast<std::int32_t>(top));
  std::size_t n = 0;
  for (;;) {
    for (const v128_t& vector : v) {
      const auto mask = static_cast<unsigned>(wasm_i32x4_bitmask(wasm_u32x4_lt(vector, top_all)));
      wasm_v128_store(out + n,
                      wasm_i8x16_swizzle(vector, wasm_v128_load(squeeze[mask].bytes.data())));
      n += static_cast<unsigned>(__builtin_popcount(mask));
    }
    if (n >= count) {
      return out[count - 1];
    }
    for (v128_t& s : v) {
      s = wasm_i32x4_add(wasm_i32x4_mul(s, multiplier), increment);
    }
  }
}

}  // namespace fast::wasm
