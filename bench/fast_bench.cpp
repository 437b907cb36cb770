// The fast path's kernels beside the literal procedures they stand for, on
// the same inputs: the generator's draws of a frame, the gradient panel, the
// heat field, the composited panel, the blur window and a whole frame. Each
// fast benchmark runs once for each kernel set the processor offers.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/program_tables.h"
#include "demo/driver.h"
#include "demo/heat_field.h"
#include "effects/blur_window.h"
#include "effects/dither_gradient.h"
#include "fast/driver.h"
#include "fast/frame.h"
#include "fast/kernels.h"
#include "fast/set_up.h"
#include "fast/skip_states.h"
#include "fast/stream_counts.h"
#include "fast/tables.h"
#include "pc/virtual/machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace {

// The program's tables come first, because the capture takes its copy from them and the derived
// tables are worked out from that copy. Both objects are static: the reference returned is used
// until the program ends, and callers also reach the captured tables through the set_up pointer.
const fast::Tables& tables() {
  static const fast::Tables* built = [] {
    bench_support::ProgramTables::built();
    static fast::SetUpTables set_up;
    fast::capture_set_up_tables(set_up);
    static fast::Tables derived;
    fast::derive_tables(set_up, derived);
    return &derived;
  }();
  return *built;
}

// One frame's parameters, shared by the literal and the fast benchmarks so that both work on the
// same corners, bands and blur square.
const demo::FrameParams params = demo::compute_frame_params(1000.0F);

// Escape held from the start: set-up and exactly one frame, each driver.
void set_up_and_one_frame(benchmark::State& state, int (*program)()) {
  pc::Machine& machine = bench_support::bench_machine();
  // Every pass boots the machine again, so that each run of the program begins from the same tick
  // count. The boot lies inside the timed loop and adds to both drivers' figures alike.
  for (auto _ : state) {
    machine.boot({.tick_count = 12345});
    machine.keyboard().receive(0x01);
    benchmark::DoNotOptimize(program());
  }
}
BENCHMARK_CAPTURE(set_up_and_one_frame, literal, demo::main)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(set_up_and_one_frame, fast, fast::main)->Unit(benchmark::kMicrosecond);

// The seed-independent set-up alone: the literal procedures, and the fast
// path's load of its tables (generated at build time where the build could).
void BM_LiteralSetUpTables(benchmark::State& state) {
  // Called for its side effect: the first call boots the machine and builds the tables, which must
  // not fall within the timed loop.
  tables();
  for (auto _ : state) {
    fast::literal_set_up();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiteralSetUpTables)->Unit(benchmark::kMillisecond);

void BM_FastSetUpTables(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    benchmark::DoNotOptimize(&fast::load_set_up());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FastSetUpTables)->Unit(benchmark::kMicrosecond);

// Literal procedures.
void BM_LiteralDraws(benchmark::State& state) {
  // Seeded once for the whole loop, so the passes go on along the stream and do not repeat the
  // same draws.
  toolkit::seed_random(12345);
  for (auto _ : state) {
    for (int i = 0; i < fast::gradient_draws; ++i) {
      benchmark::DoNotOptimize(toolkit::rand_below(0x60000));
    }
    for (int i = 0; i < fast::heat_draws; ++i) {
      benchmark::DoNotOptimize(toolkit::rand_below(16));
    }
  }
}
BENCHMARK(BM_LiteralDraws)->Unit(benchmark::kMicrosecond);

void BM_LiteralGradient(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    // The panel covers rows 64 to 127; the fast kernel is sent to the same place by its offset of
    // 64 * 320 into the draw page.
    effects::dither_gradient(0, 64, 128, 128, &params.top_left, &params.top_right,
                             &params.bottom_left, &params.bottom_right);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiteralGradient)->Unit(benchmark::kMicrosecond);

void BM_LiteralHeatField(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    // The field is not put back between passes: each one starts from what the last one left, as
    // successive frames do.
    demo::update_heat_field();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiteralHeatField)->Unit(benchmark::kMicrosecond);

void BM_LiteralComposite(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    demo::composite_panel(params.band_low, params.band_high);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiteralComposite)->Unit(benchmark::kMicrosecond);

void BM_LiteralBlur(benchmark::State& state) {
  tables();
  for (auto _ : state) {
    // The third and fourth arguments are the far edges, 64 past the corner, which makes a 64 x 64
    // square. The sums are ints, hence the casts. Column 256 plus 64 ends at the screen's right
    // edge, 320.
    effects::blur_window(params.blur_x, params.blur_y,
                         static_cast<std::uint16_t>(params.blur_x + 64),
                         static_cast<std::uint16_t>(params.blur_y + 64), 256, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiteralBlur)->Unit(benchmark::kMicrosecond);

void BM_LiteralFrame(benchmark::State& state) {
  tables();
  float clock = 1000.0F;
  for (auto _ : state) {
    demo::draw_frame(demo::compute_frame_params(clock));
    // The clock moves on by one a pass, so the loop times a run of different frames; the fast
    // frame benchmark starts at the same clock and takes the same steps.
    clock += 1.0F;
  }
}
BENCHMARK(BM_LiteralFrame)->Unit(benchmark::kMicrosecond);

// Fast kernels, by kernel set.
void draws(benchmark::State& state, const fast::Kernels* k) {
  // Static because of its size, and longer than the draws by state_slack, as is each buffer given
  // to draw_states here.
  alignas(64) static std::array<std::uint32_t, fast::gradient_draws + fast::state_slack> out;
  std::uint32_t s = 12345;
  for (auto _ : state) {
    // The state returned is where the draws ended, and it seeds the next call: gradient, then
    // heat, then the next pass's gradient. The heat states overwrite the start of the buffer,
    // since only the final state is used.
    s = k->draw_states(s, fast::gradient_top, out.data(), fast::gradient_draws);
    s = k->draw_states(s, fast::heat_top, out.data(), fast::heat_draws);
    benchmark::DoNotOptimize(s);
  }
}

void gradient(benchmark::State& state, const fast::Kernels* k) {
  alignas(64) static std::array<std::uint32_t, fast::gradient_draws + fast::state_slack> states;
  // Drawn once, before the loop, so the figure is for the dithering alone; the cost of drawing is
  // measured by the draws benchmark.
  k->draw_states(12345, fast::gradient_top, states.data(), fast::gradient_draws);
  const fast::Tables& t = tables();
  for (auto _ : state) {
    // 64 * 320 is 20480, the first pixel of row 64; the last argument is the distance from one row
    // to the next.
    k->dither_panel(params, states.data(), t, toolkit::draw_page.data() + 64 * 320, 320);
    benchmark::ClobberMemory();
  }
}

void heat_field(benchmark::State& state, const fast::Kernels* k) {
  tables();
  std::array<std::uint32_t, fast::heat_draws + fast::state_slack> states{};
  k->draw_states(12345, fast::heat_top, states.data(), fast::heat_draws);
  for (auto _ : state) {
    // The source row is refreshed before the heat rises, and from the same states each pass, so
    // the drawing is not timed.
    fast::update_source_row(demo::HeatField, states.data());
    k->rise_heat(demo::HeatField);
    benchmark::ClobberMemory();
  }
}

void composite(benchmark::State& state, const fast::Kernels* k) {
  const fast::Tables& t = tables();
  for (auto _ : state) {
    k->composite_panel(demo::HeatField, t.set_up->shade_table.data(), params.band_low,
                       params.band_high, toolkit::draw_page.data() + 64 * 320, 320);
    benchmark::ClobberMemory();
  }
}

void blur(benchmark::State& state, const fast::Kernels* k) {
  const fast::Tables& t = tables();
  for (auto _ : state) {
    k->blur_square(t, params.blur_x, params.blur_y, toolkit::draw_page.data());
    benchmark::ClobberMemory();
  }
}

// blur_y 1, blur_x 200: the square reads its own output, in the literal order.
void blur_in_order(benchmark::State& state, const fast::Kernels* k) {
  const fast::Tables& t = tables();
  for (auto _ : state) {
    // The source takes columns 200 to 263 and the output columns 256 to 319, so they share columns
    // 256 to 263.
    k->blur_square(t, 200, 1, toolkit::draw_page.data());
    benchmark::ClobberMemory();
  }
}

void frame(benchmark::State& state, const fast::Kernels* k) {
  const fast::Tables& t = tables();
  float clock = 1000.0F;
  for (auto _ : state) {
    fast::draw_frame(demo::compute_frame_params(clock), t, *k);
    clock += 1.0F;
  }
}

// Where a frame's draws end, their states not kept: what a frame's taker
// works out before the next frame's can start.
void skip_draws(benchmark::State& state, const fast::StateSkips* skips) {
  std::uint32_t s = 12345;
  for (auto _ : state) {
    // Has the same counts and tops as the draws benchmark but no buffer, so the two figures differ
    // by what storing the states costs.
    s = skips->skip(s, fast::gradient_top, fast::gradient_draws);
    s = skips->skip(s, fast::heat_top, fast::heat_draws);
    benchmark::DoNotOptimize(s);
  }
}

// The same from counts of the stream's blocks worked out ahead (by other
// threads, in a run): the blocks the frame starts and ends in stepped
// through, the counts between added up.
void find_draws_end(benchmark::State& state, const fast::StateSkips* skips) {
  static fast::StreamCounts counts;
  // The library may call this function several times with growing iteration counts, so the static
  // counts are put back to the seed, in step with s and position.
  counts.start_at(12345, fast::gradient_top, *skips);
  std::uint32_t s = 12345;
  std::uint64_t position = 0;
  for (auto _ : state) {
    // Counting ahead stands for the other threads' work, so it is done before the clock is read
    // and stays out of the reported time.
    counts.count_ahead(position, 64);
    const auto begin = std::chrono::steady_clock::now();
    const fast::Found end = counts.find(position, s, fast::gradient_draws);
    const std::uint32_t next = skips->skip(end.state, fast::heat_top, fast::heat_draws);
    // The position must keep pointing at s in the stream. The heat draws were skipped by state
    // alone, so their steps are worked out from the two states: an end at 5000 and 300 steps on
    // give 5300.
    position = end.position + fast::steps_between(end.state, next);
    s = next;
    benchmark::DoNotOptimize(s);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}

// The initialiser runs before main, so these benchmarks are registered by the time the library
// looks for what to run. The value itself only gives the lambda something to initialise.
const bool registered = [] {
  std::vector<const fast::Kernels*> sets{&fast::plain_kernels(), &fast::serial_kernels()};
  // A null pointer means the set is not offered here; it is left out, and no benchmark is
  // registered under its name.
  if (fast::avx2_kernels() != nullptr) {
    sets.push_back(fast::avx2_kernels());
  }
  using Body = void (*)(benchmark::State&, const fast::Kernels*);
  const std::pair<const char*, Body> bodies[] = {
      {"Draws", draws},         {"Gradient", gradient}, {"HeatField", heat_field},
      {"Composite", composite}, {"Blur", blur},         {"BlurInOrder", blur_in_order},
      {"Frame", frame}};
  // Seven bodies with two or three sets make 14 or 21 benchmarks. The set is passed on as the
  // body's second argument and its name ends the benchmark's, so a filter can pick one set.
  for (const auto& [name, body] : bodies) {
    for (const fast::Kernels* k : sets) {
      benchmark::RegisterBenchmark((std::string("BM_Fast") + name + "/" + k->name).c_str(), body, k)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  std::vector<const fast::StateSkips*> skips{&fast::plain_state_skips()};
  if (fast::avx2_state_skips() != nullptr) {
    skips.push_back(fast::avx2_state_skips());
  }
  for (const fast::StateSkips* s : skips) {
    benchmark::RegisterBenchmark((std::string("BM_FastSkipDraws/") + s->name).c_str(), skip_draws,
                                 s)
        ->Unit(benchmark::kMicrosecond);
    // Manual time makes the library use the span given to SetIterationTime, which leaves out the
    // counting ahead.
    benchmark::RegisterBenchmark((std::string("BM_FastFindDrawsEnd/") + s->name).c_str(),
                                 find_draws_end, s)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
