#include "fast/tables.h"

#include <algorithm>

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "effects/buffers.h"
#include "effects/shade_table.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace fast {

void literal_set_up() {
  demo::build_base_palette(effects::Palette);
  colour::build_colour_index(effects::Palette);
  for (const effects::ShadeBand& band : effects::shade_bands) {
    effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from, band.to);
  }
}

void capture_set_up_tables(SetUpTables& out) {
  std::copy_n(effects::Palette, palette_entries, out.palette.begin());
  std::copy_n(colour::BucketList, colour::bucket_list_capacity, out.bucket_list.begin());
  std::copy_n(colour::BucketEnds, colour::bucket_count, out.bucket_ends.begin());
  std::copy_n(effects::ShadeTable, effects::shade_table_bytes, out.shade_table.begin());
  for (unsigned r = 0; r < 64; ++r) {
    for (unsigned g = 0; g < 64; ++g) {
      for (unsigned b = 0; b < 64; ++b) {
        out.match[match_index(r, g, b)] = colour::nearest_colour_bucketed(
            effects::Palette, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b));
      }
    }
  }
}

void derive_tables(const SetUpTables& set_up, Tables& out) {
  out.set_up = &set_up;
  constexpr std::int32_t one_level = 0x10000;
  for (std::size_t n = 0; n < colour::bucket_count; ++n) {
    // Bucket n's first candidate, as nearest_colour_fast finds it.
    const std::size_t start = n == 0 ? 0 : set_up.bucket_ends[n - 1];
    const std::uint8_t c =
        start < colour::bucket_list_capacity ? set_up.bucket_list[start] : std::uint8_t{0};
    const Rgb6& e = set_up.palette[c];
    out.first[n] = {{e.red * one_level, e.green * one_level, e.blue * one_level}, c};
    out.first_packed[n] = std::uint32_t{e.red} | std::uint32_t{e.green} << 8 |
                          std::uint32_t{e.blue} << 16 | std::uint32_t{c} << 24;
  }
  for (std::size_t c = 0; c < palette_entries; ++c) {
    const Rgb6& e = set_up.palette[c];
    out.packed[c] =
        std::uint32_t{e.red} | std::uint32_t{e.green} << 10 | std::uint32_t{e.blue} << 20;
  }
}

}  // namespace fast
