// The image effects over the program's palette, index and shade table: the
// shade table build of set-up and the two per-frame effects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "effects/dither_gradient.h"
#include "effects/shade_table.h"
#include "pc/machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace {

struct Tables {
  std::vector<Rgb6> palette = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint8_t> shade = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> list = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<std::uint16_t> ends = std::vector<std::uint16_t>(colour::bucket_count);

  Tables() {
    pc::machine().boot({.tick_count = 12345});
    toolkit::seed_random(12345);
    toolkit::set_video_mode(1);
    effects::Palette = palette.data();
    effects::ShadeTable = shade.data();
    colour::BucketList = list.data();
    colour::BucketEnds = ends.data();
    demo::build_base_palette(effects::Palette);
    colour::build_colour_index(effects::Palette);
    build_shade_table();
  }

  static void build_shade_table() {
    for (const effects::ShadeBand& band : effects::shade_bands) {
      effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from,
                                band.to);
    }
  }
};

Tables& tables() {
  static Tables built;
  return built;
}

void BM_BuildShadeRows(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    Tables::build_shade_table();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(effects::shade_table_bytes));
}
BENCHMARK(BM_BuildShadeRows)->Unit(benchmark::kMicrosecond);

// The driver's gradient panel with corners like a frame's.
void BM_DitherGradient(benchmark::State& state) {
  tables();
  const Rgb6 top_left{50, 10, 20};
  const Rgb6 top_right{5, 40, 60};
  const Rgb6 bottom_left{30, 60, 0};
  const Rgb6 bottom_right{62, 30, 40};
  for (auto _ : state) {
    effects::dither_gradient(0, 64, 128, 128, &top_left, &top_right, &bottom_left, &bottom_right);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 128 * 64);
}
BENCHMARK(BM_DitherGradient)->Unit(benchmark::kMicrosecond);

// A 64 x 64 square over the gradient panel and the shade picture, into the
// top-right corner as the driver draws it.
void BM_BlurWindow(benchmark::State& state) {
  tables();
  const Rgb6 a{50, 10, 20};
  const Rgb6 b{5, 40, 60};
  effects::dither_gradient(0, 64, 128, 128, &a, &b, &b, &a);
  for (auto _ : state) {
    effects::blur_window(60, 30, 124, 94, 256, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_BlurWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
