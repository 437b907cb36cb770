// The composited panel sixteen pixels at a time: each pixel's shade row by
// all three rules at once from its heat cell, the one of its column's part of
// the band chosen by masks worked out once a frame, row and colour put
// side by side as the shade table's 16-bit place, and the entries read one
// by one.
#include <wasm_simd128.h>

#include <algorithm>
#include <utility>

#include "effects/shade_table.h"
#include "fast/panel.h"
#include "fast/wasm/simd128_kernels.h"

namespace fast::wasm {

namespace {

constexpr int lanes = 16;
constexpr int blocks = panel_width / lanes;

// Column x's lane of block x / 16 set where `from <= x < to`.
v128_t columns_between(int block, unsigned from, unsigned to) {
  alignas(16) std::uint8_t mask[lanes];
  for (int i = 0; i < lanes; ++i) {
    const auto x = static_cast<unsigned>(block * lanes + i);
    mask[i] = x >= from && x < to ? 0xFF : 0;
  }
  return wasm_v128_load(mask);
}

template <int Lane>
inline void shade_one(const std::uint8_t* shade, v128_t place_low, v128_t place_high,
                      std::uint8_t* dst) {
  if constexpr (Lane < 8) {
    dst[Lane] = shade[wasm_u16x8_extract_lane(place_low, Lane)];
  } else {
    dst[Lane] = shade[wasm_u16x8_extract_lane(place_high, Lane - 8)];
  }
}

template <int... Lane>
inline void shade_all(const std::uint8_t* shade, v128_t place_low, v128_t place_high,
                      std::uint8_t* dst, std::integer_sequence<int, Lane...> /*lanes*/) {
  (shade_one<Lane>(shade, place_low, place_high, dst), ...);
}

}  // namespace

void composite_panel_simd128(const std::uint8_t* field, const std::uint8_t* shade,
                             std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                             std::size_t stride) {
  const unsigned low = static_cast<std::uint16_t>(band_low);
  const unsigned high = static_cast<std::uint16_t>(band_high);
  const unsigned width = panel_width;
  const unsigned heat_end = std::min(low + 1, width);
  const unsigned cold_start = std::clamp(high, heat_end, width);
  v128_t heat[blocks];
  v128_t cold[blocks];
  for (int b = 0; b < blocks; ++b) {
    heat[b] = columns_between(b, 0, heat_end);
    cold[b] = columns_between(b, cold_start, width);
  }
  const v128_t heat_row = wasm_i8x16_splat(effects::heat_ramp_row);
  const v128_t fade_row = wasm_i8x16_splat(effects::fade_last_row);
  const v128_t cold_row = wasm_i8x16_splat(effects::cold_ramp_row);
  for (int r = 0; r < panel_height; ++r) {
    const std::uint8_t* h = field + r * panel_width;
    const std::uint8_t* src = panel + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = panel + static_cast<std::size_t>(r) * stride + panel_width;
    for (int b = 0; b < blocks; ++b) {
      const v128_t cells = wasm_v128_load(h + b * lanes);
      const v128_t sixteenths = wasm_u8x16_shr(cells, 4);
      const v128_t faded = wasm_i8x16_sub(fade_row, wasm_u8x16_shr(cells, 3));
      v128_t row = wasm_v128_bitselect(wasm_i8x16_add(heat_row, sixteenths), faded, heat[b]);
      row = wasm_v128_bitselect(wasm_i8x16_add(cold_row, sixteenths), row, cold[b]);
      // Little-endian 16-bit places: the colour in the low byte, the row above it.
      const v128_t colours = wasm_v128_load(src + b * lanes);
      const v128_t low_places =
          wasm_i8x16_shuffle(colours, row, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const v128_t high_places = wasm_i8x16_shuffle(colours, row, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                    28, 13, 29, 14, 30, 15, 31);
      shade_all(shade, low_places, high_places, dst + b * lanes,
                std::make_integer_sequence<int, lanes>{});
    }
  }
}

}  // namespace fast::wasm
