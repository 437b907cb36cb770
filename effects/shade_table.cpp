/*
 * Works out shaded versions of the palette and stores them as colour numbers. Each call turns its
 * two endpoints into weights, shades every palette colour under both, then mixes the two shades
 * row by row and matches each mix to the palette. ShadeTable must point to its storage before the
 * call.
 */
#include "effects/shade_table.h"

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace effects {

ShadeWeights shade_weights(ShadeEndpoint e) {
  ShadeWeights w{};
  w.tint_red = static_cast<std::uint8_t>((e.red * e.tint_weight) >> 8);
  w.tint_green = static_cast<std::uint8_t>((e.green * e.tint_weight) >> 8);
  w.tint_blue = static_cast<std::uint8_t>((e.blue * e.tint_weight) >> 8);
  w.grey = static_cast<std::uint8_t>(((256 - e.tint_weight) * e.grey_weight) >> 8);
  // Keep takes the remainder, so truncation above cannot upset the total of 256: tint 80 and grey
  // 64 give 44 and 132. An all-zero endpoint gives 256, too large for a byte, and leaves colours
  // unchanged.
  w.keep = 256 - e.tint_weight - w.grey;
  return w;
}

Rgb6 shade_of(const Rgb6& c, const ShadeWeights& w) {
  // These weights add up to 256, so the shift by 16 removes both their scale and that of w.grey.
  const std::int32_t luma = 77 * c.red + 150 * c.green + 29 * c.blue;
  const std::int32_t grey = (luma * w.grey) >> 16;
  // Each term is truncated on its own; the sum is held in a byte.
  return {static_cast<std::uint8_t>(((c.red * w.keep) >> 8) + grey + w.tint_red),
          static_cast<std::uint8_t>(((c.green * w.keep) >> 8) + grey + w.tint_green),
          static_cast<std::uint8_t>(((c.blue * w.keep) >> 8) + grey + w.tint_blue)};
}

namespace {
std::uint8_t blend(unsigned from, unsigned to, unsigned j, unsigned n) {
  // From 0 to 63 with n = 4 gives 0, 15, 31, 47. A row count of 0 never gets here.
  return static_cast<std::uint8_t>((from * (n - j) + to * j) / n);
}
}  // namespace

void build_shade_rows(const Rgb6* palette, std::uint8_t first_row, std::uint8_t row_count,
                      ShadeEndpoint from_shade, ShadeEndpoint to_shade) {
  const ShadeWeights from = shade_weights(from_shade);
  const ShadeWeights to = shade_weights(to_shade);
  const unsigned n = row_count;
  for (unsigned c = 0; c < palette_entries; ++c) {
    const Rgb6 f = shade_of(palette[c], from);
    const Rgb6 s = shade_of(palette[c], to);
    // The band reaches (n - 1) / n of the way to to_shade, never to_shade.
    for (unsigned j = 0; j < n && first_row + j < shade_rows; ++j) {
      const std::uint8_t colour = colour::nearest_colour_bucketed(
          palette, blend(f.red, s.red, j, n), blend(f.green, s.green, j, n),
          blend(f.blue, s.blue, j, n));
      const unsigned row = first_row + j;
      ShadeTable[row * 256 + c] = colour;
      toolkit::put_pixel(static_cast<int>(c), static_cast<int>(row), colour);
    }
  }
}

}  // namespace effects
