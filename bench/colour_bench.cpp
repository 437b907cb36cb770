// Colour matching: the bucket index build of set-up and the two per-pixel
// lookups, against the program's palette.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_machine.h"
#include "colour/colour_index.h"
#include "colour/nearest_colour.h"
#include "demo/base_palette.h"
#include "pc/virtual/machine.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

// The palette and index buffers, set up once as the program sets them up.
struct Index {
  // The global BucketList and BucketEnds are pointed into these vectors, so the object must stay
  // alive and the vectors must keep their size for as long as a lookup runs.
  std::vector<Rgb6> palette = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint8_t> list = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<std::uint16_t> ends = std::vector<std::uint16_t>(colour::bucket_count);

  Index() {
    // bench_machine() binds the machine to this thread on its first use, so it is booted before
    // the video mode is set.
    bench_support::bench_machine().boot({.tick_count = 12345});
    toolkit::set_video_mode(1);
    // The index build works through these two globals, so they are set before it runs; the palette
    // is filled before it too, as the build reads it.
    colour::BucketList = list.data();
    colour::BucketEnds = ends.data();
    demo::build_base_palette(palette.data());
    colour::build_colour_index(palette.data());
  }
};

Index& index() {
  // Built on the first call. Each benchmark calls this ahead of its timed loop, which keeps the
  // boot and the first build out of the figures.
  static Index built;
  return built;
}

// 4096 colours spread over the 6-bit cube, odd steps so that they fall at
// different places within their buckets.
std::vector<Rgb6> spread() {
  std::vector<Rgb6> colours;
  for (unsigned r = 0; r < 16; ++r) {
    for (unsigned g = 0; g < 16; ++g) {
      for (unsigned b = 0; b < 16; ++b) {
        // The sums mix two loop counters, and % 64 folds them back into the 6-bit range. With r 1,
        // g 2 and b 3 the colour is (6, 17, 17); with all three at 15 the sums 75, 105 and 135
        // become (11, 41, 7).
        colours.push_back({static_cast<std::uint8_t>((r * 4 + g) % 64),
                           static_cast<std::uint8_t>((g * 4 + b * 3) % 64),
                           static_cast<std::uint8_t>((b * 4 + r * 5) % 64)});
      }
    }
  }
  return colours;
}

void BM_BuildColourIndex(benchmark::State& state) {
  Index& ix = index();
  for (auto _ : state) {
    colour::build_colour_index(ix.palette.data());
    // Makes the compiler treat the tables just written as read, so that it cannot drop a build
    // whose result nobody uses.
    benchmark::ClobberMemory();
  }
  std::size_t largest = 0;
  for (std::size_t n = 0; n < colour::bucket_count; ++n) {
    // An entry of BucketEnds is the end of its bucket in the shared list and so the start of the
    // next one. Ends of 3, 3 and 10 mean buckets of 3, 0 and 7 candidates; bucket 0 has no entry
    // before it and starts at 0.
    const std::size_t start = n == 0 ? 0 : colour::BucketEnds[n - 1];
    largest = std::max<std::size_t>(largest, colour::BucketEnds[n] - start);
  }
  state.counters["candidates"] = colour::BucketEnds[colour::bucket_count - 1];
  state.counters["largest_bucket"] = static_cast<double>(largest);
}
BENCHMARK(BM_BuildColourIndex)->Unit(benchmark::kMillisecond);

// The lookup is a template argument, not a run-time pointer, so its call can be compiled as a
// direct one.
template <std::uint8_t (*lookup)(const Rgb6*, std::uint8_t, std::uint8_t, std::uint8_t)>
void BM_Lookup(benchmark::State& state) {
  Index& ix = index();
  const std::vector<Rgb6> colours = spread();
  for (auto _ : state) {
    for (const Rgb6& c : colours) {
      benchmark::DoNotOptimize(lookup(ix.palette.data(), c.red, c.green, c.blue));
    }
  }
  // One iteration looks up all 4096 colours, so the reported rate is lookups a second and not
  // passes over the list.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(colours.size()));
}
BENCHMARK_TEMPLATE(BM_Lookup, colour::nearest_colour_bucketed)->Name("BM_NearestColourBucketed");
BENCHMARK_TEMPLATE(BM_Lookup, colour::nearest_colour_fast)->Name("BM_NearestColourFast");
BENCHMARK_TEMPLATE(BM_Lookup, colour::nearest_colour_exhaustive)
    ->Name("BM_NearestColourExhaustive");

}  // namespace
