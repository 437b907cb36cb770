#include "fast/set_up.h"

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "effects/buffers.h"
#include "effects/shade_table.h"

namespace fast {

void literal_set_up() {
  demo::build_base_palette(effects::Palette);
  colour::build_colour_index(effects::Palette);
  for (const effects::ShadeBand& band : effects::shade_bands) {
    effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from, band.to);
  }
}

const SetUpTables& load_set_up() {
  literal_set_up();
  static SetUpTables built;
  static bool captured = false;
  if (!captured) {
    capture_set_up_tables(built);
    captured = true;
  }
  return built;
}

}  // namespace fast
