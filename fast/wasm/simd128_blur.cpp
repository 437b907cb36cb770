// The blur window as the plain kernel draws it (fast/blur_square.cpp), four
// outputs at a time: the packed palette's entries read one by one into
// rows, the 1-2-1 sums down and across in vectors, the match table's places
// worked out four at a time and its entries read one by one.
#include <wasm_simd128.h>

#include "fast/panel.h"
#include "fast/wasm/simd128_kernels.h"

namespace fast::wasm {

namespace {

constexpr int square = 64;
constexpr int dest_x = 256;
constexpr int span = square + 2;  // the ring's columns
constexpr int lanes = 4;
// A row's entries, with room for whole vectors past the ring's columns.
constexpr int padded = (span + lanes - 1) / lanes * lanes;  // 68

void pack_row(const Tables& t, const std::uint8_t* src, std::uint32_t* out) {
  for (int x = 0; x < span; ++x) {
    out[x] = t.packed[src[x]];
  }
}

}  // namespace

void blur_square_simd128(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                         std::uint8_t* page) {
  if (blur_reads_own_output(blur_x, blur_y)) {
    blur_square_in_order(t, blur_x, blur_y, page);
    return;
  }
  alignas(16) std::uint32_t rows[3][padded] = {};
  alignas(16) std::uint32_t column[padded];
  const std::uint8_t* match = t.set_up->match.data();
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  pack_row(t, src, rows[0]);
  pack_row(t, src + page_width, rows[1]);
  const v128_t six_bits = wasm_i32x4_splat(63);
  for (int y = 0; y < square; ++y) {
    const std::uint32_t* above = rows[y % 3];
    const std::uint32_t* centre = rows[(y + 1) % 3];
    std::uint32_t* below = rows[(y + 2) % 3];
    pack_row(t, src + (y + 2) * page_width, below);
    for (int x = 0; x < padded; x += lanes) {
      const v128_t c = wasm_v128_load(centre + x);
      wasm_v128_store(column + x, wasm_i32x4_add(wasm_i32x4_add(wasm_v128_load(above + x), c),
                                                 wasm_i32x4_add(wasm_v128_load(below + x), c)));
    }
    std::uint8_t* out = page + y * page_width + dest_x;
    for (int x = 0; x < square; x += lanes) {
      const v128_t middle = wasm_v128_load(column + x + 1);
      const v128_t sum = wasm_i32x4_add(wasm_i32x4_add(wasm_v128_load(column + x), middle),
                                        wasm_i32x4_add(wasm_v128_load(column + x + 2), middle));
      // Each field is sixteen times its level: r | g << 10 | b << 20 over.
      const v128_t place = wasm_v128_or(
          wasm_v128_or(wasm_i32x4_shl(wasm_v128_and(wasm_u32x4_shr(sum, 4), six_bits), 12),
                       wasm_i32x4_shl(wasm_v128_and(wasm_u32x4_shr(sum, 14), six_bits), 6)),
          wasm_v128_and(wasm_u32x4_shr(sum, 24), six_bits));
      out[x] = match[wasm_i32x4_extract_lane(place, 0)];
      out[x + 1] = match[wasm_i32x4_extract_lane(place, 1)];
      out[x + 2] = match[wasm_i32x4_extract_lane(place, 2)];
      out[x + 3] = match[wasm_i32x4_extract_lane(place, 3)];
    }
  }
}

}  // namespace fast::wasm
