/*
 * Finds the palette entry with the smallest weighted squared distance to a colour by trying the
 * entries in order.
 */
#include "colour/nearest_colour.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace colour {

std::int32_t colour_distance(std::uint8_t r, std::uint8_t g, std::uint8_t b, const Rgb6& entry) {
  const std::int32_t dr = std::int32_t{r} - entry.red;
  const std::int32_t dg = std::int32_t{g} - entry.green;
  const std::int32_t db = std::int32_t{b} - entry.blue;
  // Green weighs most: a difference of 2 costs 600 in green but 308 in red. The largest possible
  // sum, 256 * 255 * 255 = 16646400, fits 32 bits.
  return 77 * dr * dr + 150 * dg * dg + 29 * db * db;
}

std::uint8_t nearest_colour_exhaustive(const Rgb6* palette, std::uint8_t r, std::uint8_t g,
                                       std::uint8_t b) {
  std::int32_t best_distance = no_distance;
  std::uint8_t best = 0;
  for (unsigned i = 0; i < palette_entries; ++i) {
    const std::int32_t d = colour_distance(r, g, b, palette[i]);
    if (d == 0) {
      return static_cast<std::uint8_t>(i);
    }
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

}  // namespace colour
