// The toolkit's hot operations: the gradient's noise draw, pixel access over
// the whole Screen, a full palette load through the virtual PC's DAC, and
// lines clipped to the page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_machine.h"
#include "pc/virtual/machine.h"
#include "toolkit/draw.h"
#include "toolkit/random.h"
#include "toolkit/rgb6.h"
#include "toolkit/vga.h"

using toolkit::palette_bytes;
using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

// rand_below with the gradient's bound (k = 13, N = 0xC0000000): three
// quarters of the states are accepted, so about 1.33 steps a draw.
void BM_RandBelow0x60000(benchmark::State& state) {
  toolkit::seed_random(12345);
  std::uint32_t sum = 0;
  for (auto _ : state) {
    sum += toolkit::rand_below(0x60000);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandBelow0x60000);

// One put_pixel and one get_pixel for each of the 64000 pixels of the Screen.
void BM_PutGetPixelScreen(benchmark::State& state) {
  bench_support::bench_machine().boot();
  toolkit::set_video_mode(1);
  int colour = 0;
  for (auto _ : state) {
    int sum = 0;
    for (int y = 0; y < toolkit::screen_height; ++y) {
      for (int x = 0; x < toolkit::screen_width; ++x) {
        toolkit::put_pixel(x, y, colour + x);
        sum += toolkit::get_pixel(x, y);
      }
    }
    ++colour;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_PutGetPixelScreen)->Unit(benchmark::kMicrosecond);

// set_palette(0, 256, palette): one index write and a 768-byte block.
void BM_SetPalette256(benchmark::State& state) {
  bench_support::bench_machine().boot();
  std::vector<Rgb6> palette(palette_entries);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                  static_cast<std::uint8_t>(63 - i % 64)};
  }
  for (auto _ : state) {
    toolkit::set_palette(0, 256, palette);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(palette_bytes));
}
BENCHMARK(BM_SetPalette256);

// Lines clipped to the page: a whole row from an end point two thousand
// million columns away each side costs its 320 pixels on the page, and a line
// beside the page costs nothing at all.
void BM_DrawLine(benchmark::State& state, int start_x, int start_y, int end_x, int end_y) {
  bench_support::bench_machine().boot();
  toolkit::set_video_mode(1);
  for (auto _ : state) {
    toolkit::draw_line(start_x, start_y, end_x, end_y, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_DrawLine, row_on_page, 0, 100, 319, 100);
BENCHMARK_CAPTURE(BM_DrawLine, row_from_minus_to_plus_2e9, -2000000000, 100, 2000000000, 100);
BENCHMARK_CAPTURE(BM_DrawLine, beside_the_page, -2000000000, -5, 2000000000, -7);

}  // namespace
