// Benchmark support: the program-wide buffers and the tables of set-up,
// built once, as the driver builds them, so that a benchmark can time one
// effect or one frame on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/bench_machine.h"
#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "effects/shade_table.h"
#include "pc/virtual/machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace bench_support {

class ProgramTables {
 public:
  static void build_shade_table() {
    for (const effects::ShadeBand& band : effects::shade_bands) {
      effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from,
                                band.to);
    }
  }

  // The tables of a machine booted with tick count 12345, in mode 0x13.
  static ProgramTables& built() {
    static ProgramTables tables;
    return tables;
  }

 private:
  ProgramTables() {
    bench_support::bench_machine().boot({.tick_count = 12345});
    toolkit::seed_random(12345);
    toolkit::set_video_mode(1);
    effects::ShadeTable = shade_.data();
    demo::HeatField = heat_.data();
    colour::BucketList = list_.data();
    effects::Palette = palette_.data();
    colour::BucketEnds = ends_.data();
    demo::init_heat_field();
    demo::build_base_palette(effects::Palette);
    colour::build_colour_index(effects::Palette);
    build_shade_table();
  }

  std::vector<std::uint8_t> shade_ = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> heat_ = std::vector<std::uint8_t>(demo::heat_field_allocation);
  std::vector<std::uint8_t> list_ = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<toolkit::Rgb6> palette_ = std::vector<toolkit::Rgb6>(toolkit::palette_entries);
  std::vector<std::uint16_t> ends_ = std::vector<std::uint16_t>(colour::bucket_count);
};

}  // namespace bench_support
