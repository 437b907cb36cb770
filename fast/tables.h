// The tables the fast path draws from.
//
//   SetUpTables   what set-up builds, the same for every tick count: the
//                 sorted palette, the bucket index, the shade table, and the
//                 answer of nearest_colour_bucketed for every 6-bit colour
//   Tables        the set-up tables and two small tables derived from them
//                 at start: per bucket the nearest_colour_fast answer with
//                 its levels, and the palette packed for the blur's sums
//
//   static SetUpTables built;
//   capture_set_up_tables(built);        // after the literal set-up
//   static Tables tables;
//   derive_tables(built, tables);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/rgb6.h"

namespace fast {

inline constexpr std::size_t match_entries = 64 * 64 * 64;

// r << 12 | g << 6 | b, the place of a 6-bit colour in the match table.
constexpr std::size_t match_index(unsigned r, unsigned g, unsigned b) {
  return (std::size_t{r} << 12) | (std::size_t{g} << 6) | b;
}

struct SetUpTables {
  std::array<toolkit::Rgb6, toolkit::palette_entries> palette;
  std::array<std::uint8_t, colour::bucket_list_capacity> bucket_list;
  std::array<std::uint16_t, colour::bucket_count> bucket_ends;
  std::array<std::uint8_t, effects::shade_table_bytes> shade_table;
  std::array<std::uint8_t, match_entries> match;
  // Room for a vector gather's four-byte reads at the last entries.
  std::array<std::uint8_t, 4> gather_guard;
};

// A bucket's most-hit candidate and its levels in 16.16 fixed point, in the
// order the gradient subtracts them (red, green, blue), the colour last.
struct BucketMatch {
  std::int32_t level[3];
  std::int32_t colour;
};

struct Tables {
  const SetUpTables* set_up = nullptr;
  alignas(64) std::array<BucketMatch, colour::bucket_count> first{};
  // The same in one word, for the vector gradient's gathers: red |
  // green << 8 | blue << 16 | colour << 24.
  alignas(64) std::array<std::uint32_t, colour::bucket_count> first_packed{};
  // r | g << 10 | b << 20: a sum of sixteen entries carries no field into
  // the next (16 x 63 = 1008 < 1024).
  alignas(64) std::array<std::uint32_t, toolkit::palette_entries> packed{};
};

// The seed-independent part of demo::main's set-up by the literal
// procedures, run now: build_base_palette, build_colour_index, the seven
// build_shade_rows calls. The screen must be in mode 0x13.
void literal_set_up();

// Copies the program-wide buffers (Palette, BucketList, BucketEnds,
// ShadeTable), as a literal set-up left them, and works out the match table.
void capture_set_up_tables(SetUpTables& out);

// The set-up tables' derived tables.
void derive_tables(const SetUpTables& set_up, Tables& out);

}  // namespace fast
