/*
 * Generates a 256-entry palette, orders it and hands it to the display. The entries are first
 * written by position, as two cubes with three dark colours after each, then clamped to the
 * adapter's range. Sorting has to follow all of this because it destroys those positions; colour
 * numbers used afterwards are the sorted ones.
 */
#include "demo/base_palette.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "colour/array_sort.h"
#include "colour/hsl.h"
#include "colour/nearest_colour.h"
#include "toolkit/vga.h"

using toolkit::palette_bytes;
using toolkit::palette_entries;
using toolkit::Rgb6;

namespace demo {

namespace {

constexpr std::uint8_t top_level = 63;
constexpr unsigned cube_levels = 5;
constexpr unsigned cube_entries = cube_levels * cube_levels * cube_levels;
constexpr unsigned skip_entries = 3;

struct DarkEntry {
  unsigned index;
  Rgb6 colour;
};

constexpr std::array<DarkEntry, 6> dark_entries = {{
    {125, {0, 0, 4}},
    {126, {0, 4, 0}},
    {127, {4, 0, 0}},
    {253, {4, 0, 4}},
    {254, {0, 4, 4}},
    {255, {4, 4, 0}},
}};

}  // namespace

void fill_base_palette(Rgb6* palette) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(palette);
  std::memset(bytes, 0, palette_bytes);

  // The second cube's base is 8 below the first's, 248 as a byte; index 0
  // always gives level 0, never the base.
  std::size_t p = 0;
  std::uint8_t base = 0;
  for (int pass = 0; pass < 2; ++pass) {
    std::array<std::uint8_t, cube_levels> level{};
    for (unsigned n = 1; n < cube_levels; ++n) {
      // In the second pass 248 + 16 = 264 wraps to 8, and 248 + 64 = 312 wraps to 56.
      level[n] = static_cast<std::uint8_t>(base + 16 * n);
    }
    for (unsigned b = 0; b < cube_levels; ++b) {
      for (unsigned g = 0; g < cube_levels; ++g) {
        for (unsigned r = 0; r < cube_levels; ++r) {
          // Red varies fastest: r = 1, g = 2, b = 3 in the first cube is entry 1 + 5 * 2 + 25 * 3
          // = 86, with levels 16, 32, 48.
          bytes[p] = level[r];
          bytes[p + 1] = level[g];
          bytes[p + 2] = level[b];
          p += 3;
        }
      }
    }
    p += 3 * skip_entries;
    base = static_cast<std::uint8_t>(base - 8);
  }
  static_assert(2 * (cube_entries + skip_entries) == palette_entries);

  for (const DarkEntry& dark : dark_entries) {
    palette[dark.index] = dark.colour;
  }
  // Only the first cube's level 64 is above the adapter's range.
  for (std::size_t i = 0; i < palette_bytes; ++i) {
    if (bytes[i] > top_level) {
      bytes[i] = top_level;
    }
  }
  palette[colour::nearest_colour_exhaustive(palette, 0, 0, 0)] = {0, 0, 0};
}

void build_base_palette(Rgb6* palette) {
  fill_base_palette(palette);
  // The comparator's equality is not transitive, so the result also depends on the order in which
  // the entries were filled.
  colour::merge_sort(palette, palette_entries, sizeof(Rgb6), colour::compare_hsl);
  toolkit::set_palette(0, palette_entries, {palette, palette_entries});
}

}  // namespace demo
