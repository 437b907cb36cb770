// The demonstration as a whole: set-up, one frame, and a long headless run.
#include <benchmark/benchmark.h>

#include <vector>

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "demo/driver.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "effects/shade_table.h"
#include "host/command_line.h"
#include "host/run.h"
#include "pc/machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace {

constexpr std::uint8_t escape_make = 0x01;

// Escape held from the start: set-up and exactly one frame.
void BM_SetUpAndOneFrame(benchmark::State& state) {
  pc::Machine& machine = pc::machine();
  for (auto _ : state) {
    machine.boot({.tick_count = 12345});
    machine.keyboard().receive(escape_make);
    benchmark::DoNotOptimize(demo::main());
  }
}
BENCHMARK(BM_SetUpAndOneFrame)->Unit(benchmark::kMillisecond);

// The program-wide buffers and tables, built once as set-up builds them.
struct Tables {
  std::vector<std::uint8_t> shade = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> heat = std::vector<std::uint8_t>(demo::heat_field_allocation);
  std::vector<std::uint8_t> list = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<Rgb6> palette = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint16_t> ends = std::vector<std::uint16_t>(colour::bucket_count);

  Tables() {
    pc::machine().boot({.tick_count = 12345});
    toolkit::seed_random(12345);
    toolkit::set_video_mode(1);
    effects::ShadeTable = shade.data();
    demo::HeatField = heat.data();
    colour::BucketList = list.data();
    effects::Palette = palette.data();
    colour::BucketEnds = ends.data();
    demo::init_heat_field();
    demo::build_base_palette(effects::Palette);
    colour::build_colour_index(effects::Palette);
    for (const effects::ShadeBand& band : effects::shade_bands) {
      effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from,
                                band.to);
    }
  }
};

void BM_Frame(benchmark::State& state) {
  static Tables tables;
  float clock = 1000.0F;
  for (auto _ : state) {
    demo::draw_frame(demo::compute_frame_params(clock));
    clock += 1.0F;
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_FrameParams(benchmark::State& state) {
  float clock = 1000.0F;
  for (auto _ : state) {
    benchmark::DoNotOptimize(demo::compute_frame_params(clock));
    clock += 1.0F;
  }
}
BENCHMARK(BM_FrameParams);

// What `mode13 --headless --fps max --frames 10000` does, in process.
void BM_HeadlessRun10000Frames(benchmark::State& state) {
  host::Options options;
  options.headless = true;
  options.frames = 10000;
  options.ticks = 12345;
  options.fps.reset();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::run(options));
  }
  state.counters["frames/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRun10000Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
