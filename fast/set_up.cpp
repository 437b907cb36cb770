#include "fast/set_up.h"

#include <algorithm>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/vga.h"

#if MODE13_GENERATED_TABLES
#include "fast/generated_tables.h"

using toolkit::palette_entries;
#endif

namespace fast {

void copy_set_up(const SetUpTables& t) {
  std::copy(t.palette.begin(), t.palette.end(), effects::Palette);
  std::copy(t.bucket_list.begin(), t.bucket_list.end(), colour::BucketList);
  std::copy(t.bucket_ends.begin(), t.bucket_ends.end(), colour::BucketEnds);
  std::copy(t.shade_table.begin(), t.shade_table.end(), effects::ShadeTable);
}

#if MODE13_GENERATED_TABLES

// The tables as the build's own run of the literal set-up left them: copied
// into the program-wide buffers, the palette loaded as build_base_palette
// loads it, and the shade table's picture drawn as build_shade_rows draws
// it (over the index's progress strip, which it covers whole).
const SetUpTables& load_set_up() {
  const SetUpTables& t = generated_set_up_tables;
  copy_set_up(t);
  toolkit::set_palette(0, palette_entries, {effects::Palette, palette_entries});
  std::uint8_t* page = toolkit::draw_page.data();
  for (std::size_t row = 0; row < effects::shade_rows; ++row) {
    std::copy_n(t.shade_table.begin() + static_cast<std::ptrdiff_t>(row * 256), 256,
                page + row * toolkit::screen_width);
  }
  return t;
}

const SetUpTables* known_set_up() {
  return &generated_set_up_tables;
}

#else

namespace {
SetUpTables built;
bool captured = false;
}  // namespace

const SetUpTables& load_set_up() {
  literal_set_up();
  if (!captured) {
    capture_set_up_tables(built);
    captured = true;
  }
  return built;
}

const SetUpTables* known_set_up() {
  return captured ? &built : nullptr;
}

#endif

}  // namespace fast
