// The image effects over the program's palette, index and shade table: the
// shade table build of set-up and the two per-frame effects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/program_tables.h"
#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "effects/dither_gradient.h"
#include "effects/shade_table.h"
#include "pc/virtual/machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace {

void BM_BuildShadeRows(benchmark::State& state) {
  bench_support::ProgramTables::built();
  for (auto _ : state) {
    bench_support::ProgramTables::build_shade_table();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(effects::shade_table_bytes));
}
BENCHMARK(BM_BuildShadeRows)->Unit(benchmark::kMicrosecond);

// The driver's gradient panel with corners like a frame's.
void BM_DitherGradient(benchmark::State& state) {
  bench_support::ProgramTables::built();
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
  bench_support::ProgramTables::built();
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
