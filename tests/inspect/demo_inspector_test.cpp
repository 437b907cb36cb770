// The inspector's views against what the demonstration itself keeps and
// draws: captured at the poll after frame N of a run of the literal
// procedures (or the fast path), beside copies of the program's own
// buffers taken at the same moment.
#include "inspect/demo_inspector.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "colour/colour_index.h"
#include "demo/driver.h"
#include "demo/heat_field.h"
#include "fast/driver.h"
#include "fast/snapshot.h"
#include "host/palette_widening.h"
#include "inspect/numbers_json.h"
#include "pc/virtual/machine_state.h"
#include "tests/support/fresh_machine.h"

namespace {

using inspect::View;

constexpr std::uint8_t escape_make = 0x01;

// What the program held at the poll after frame N, copied by the test.
struct Held {
  bool captured = false;
  std::vector<std::uint8_t> heat;
  std::vector<std::uint8_t> screen;
  std::vector<std::uint8_t> dac;
  std::uint16_t list_length = 0;
};

// Feeds every poll to the inspector and captures at the Nth, then holds
// Escape down.
class InspectingHost final : public pc::Host {
 public:
  InspectingHost(std::uint32_t frames, inspect::DemoInspector& inspector, Held& held)
      : frames_(frames), inspector_(inspector), held_(held) {}
  void keyboard_poll(pc::Machine& machine) override {
    inspector_.frame_drawn(machine, 0);
    if (++polls_ != frames_) {
      return;
    }
    held_.captured = inspector_.capture(machine);
    held_.heat.assign(demo::HeatField, demo::HeatField + demo::heat_field_bytes);
    held_.screen.assign(machine.video_memory().begin(), machine.video_memory().begin() + 64000);
    held_.dac.assign(machine.dac().levels().begin(), machine.dac().levels().end());
    held_.list_length = colour::BucketEnds[colour::bucket_count - 1];
    machine.keyboard().receive(escape_make);
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override {}

 private:
  std::uint32_t frames_;
  std::uint32_t polls_ = 0;
  inspect::DemoInspector& inspector_;
  Held& held_;
};

Held inspect_run(const std::function<int()>& program, std::uint32_t ticks, std::uint32_t frames,
                 inspect::DemoInspector& inspector) {
  test_support::FreshMachine machine({.tick_count = ticks});
  Held held;
  InspectingHost host(frames, inspector, held);
  inspector.start(ticks);
  machine.attach(&host);
  program();
  machine.attach(nullptr);
  return held;
}

inspect::Rgb8 dac_colour(const Held& held, std::uint8_t c) {
  const std::size_t o = 3 * std::size_t{c};
  return {host::widen_level(held.dac[o]), host::widen_level(held.dac[o + 1]),
          host::widen_level(held.dac[o + 2])};
}

// nearest_colour_fast over the bucket index the inspector copied (the
// program's own is gone once it has ended).
std::uint8_t first_candidate(const inspect::FrameNumbers& n, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b) {
  const std::uint16_t bucket = colour::bucket_of(r, g, b);
  return n.bucket_list[bucket == 0 ? 0 : n.bucket_ends[bucket - 1U]];
}

bool same(inspect::Rgb8 a, inspect::Rgb8 b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

struct RunCase {
  std::uint32_t ticks;
  std::uint32_t frames;
};

class InspectorRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(InspectorRunTest, HeatFieldViewIsTheProgramsHeatField) {
  inspect::DemoInspector inspector;
  const Held held = inspect_run(demo::main, GetParam().ticks, GetParam().frames, inspector);
  ASSERT_TRUE(held.captured);
  EXPECT_EQ(inspector.captured_frame(), GetParam().frames);
  const inspect::Picture& view = inspector.picture(View::heat_field);
  for (int row = 0; row < 66; ++row) {
    for (int column = 0; column < 128; ++column) {
      const std::uint8_t h = held.heat[inspect::cell_index(row, 128, column)];
      ASSERT_EQ(inspector.numbers().heat_field[inspect::cell_index(row, 128, column)], h);
      ASSERT_TRUE(same(view.at(inspect::strip_width + 1 + column, row), inspect::heat_colour(h)))
          << "row " << row << " column " << column;
    }
  }
  EXPECT_TRUE(same(view.at(0, 64), inspect::hidden_mark));
  EXPECT_TRUE(same(view.at(0, 65), inspect::source_mark));
  EXPECT_FALSE(same(view.at(0, 63), inspect::hidden_mark));
}

TEST_P(InspectorRunTest, PaletteViewIsTheDac) {
  inspect::DemoInspector inspector;
  const Held held = inspect_run(demo::main, GetParam().ticks, GetParam().frames, inspector);
  ASSERT_TRUE(held.captured);
  const inspect::Picture& view = inspector.picture(View::palette);
  for (int c = 0; c < 256; ++c) {
    const int x = (c % 16) * inspect::swatch_size;
    const int y = (c / 16) * inspect::swatch_size;
    const inspect::Rgb8 want = dac_colour(held, static_cast<std::uint8_t>(c));
    // Both ends of the swatch.
    EXPECT_TRUE(same(view.at(x, y), want)) << "colour " << c;
    EXPECT_TRUE(same(view.at(x + inspect::swatch_size - 1, y + inspect::swatch_size - 1), want))
        << "colour " << c;
  }
  // Colour 0 and 1 are the two blacks; the last entries are not.
  EXPECT_TRUE(same(view.at(0, 0), {0, 0, 0}));
  EXPECT_TRUE(same(view.at(inspect::swatch_size, 0), {0, 0, 0}));
}

TEST_P(InspectorRunTest, BucketCountsSumToTheListLength) {
  inspect::DemoInspector inspector;
  const Held held = inspect_run(demo::main, GetParam().ticks, GetParam().frames, inspector);
  ASSERT_TRUE(held.captured);
  int sum = 0;
  int largest = 0;
  for (int b = 0; b < 512; ++b) {
    const int size = inspect::bucket_size(inspector.numbers().bucket_ends.data(), b);
    EXPECT_GE(size, 1) << "bucket " << b;
    sum += size;
    largest = std::max(largest, size);
  }
  EXPECT_EQ(sum, held.list_length);
  const inspect::IndexFigures f = inspect::index_figures(inspector.numbers().bucket_ends.data());
  EXPECT_EQ(f.candidates, held.list_length);
  EXPECT_EQ(f.largest, largest);
  // The largest bucket's cell is white; a bucket of one candidate is
  // 255 / largest light.
  const inspect::Picture& view = inspector.picture(View::colour_index);
  bool white = false;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      white = white || same(view.at(x, y), {255, 255, 255});
    }
  }
  EXPECT_TRUE(white);
}

// The replay is the program's gradient: the same colour at every pixel, and
// the exact colour with what was added to it matches to that colour; where
// the addition leaves the whole levels as they were, the exact colour alone
// matches to the dithered one.
TEST_P(InspectorRunTest, GradientBeforeMatchingGivesTheDitheredPanel) {
  inspect::DemoInspector inspector;
  const Held held = inspect_run(demo::main, GetParam().ticks, GetParam().frames, inspector);
  ASSERT_TRUE(held.captured);
  const inspect::GradientReplay& g = inspector.gradient();
  int kept = 0;
  for (std::size_t i = 0; i < inspect::gradient_pixels; ++i) {
    const std::size_t x = i % 128;
    const std::size_t y = 64 + i / 128;
    const std::uint8_t shown = held.screen[y * 320 + x];
    ASSERT_EQ(g.colour[i], shown) << "pixel " << x << ", " << y;
    std::array<std::uint8_t, 3> sum{};
    bool whole_kept = true;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::int32_t v = g.exact[i][k] + g.carried[i][k];
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 0x3FFFFF);
      sum[k] = static_cast<std::uint8_t>(v >> 16);
      whole_kept = whole_kept && (v >> 16) == (g.exact[i][k] >> 16);
    }
    EXPECT_EQ(first_candidate(inspector.numbers(), sum[0], sum[1], sum[2]), shown);
    if (whole_kept) {
      ++kept;
      EXPECT_EQ(first_candidate(inspector.numbers(), static_cast<std::uint8_t>(g.exact[i][0] >> 16),
                                static_cast<std::uint8_t>(g.exact[i][1] >> 16),
                                static_cast<std::uint8_t>(g.exact[i][2] >> 16)),
                shown);
    }
  }
  // Rare (the noise alone spans six levels), but in every run here.
  EXPECT_GT(kept, 0);
  EXPECT_EQ(inspector.numbers().whole_levels_kept, kept);
  EXPECT_EQ(inspector.numbers().replay_equal, 8192);
}

TEST_P(InspectorRunTest, FrameParametersDrawnOverTheScreen) {
  inspect::DemoInspector inspector;
  const Held held = inspect_run(demo::main, GetParam().ticks, GetParam().frames, inspector);
  ASSERT_TRUE(held.captured);
  const demo::FrameParams& p = inspector.numbers().params;
  EXPECT_LE(p.band_low, p.band_high);
  const inspect::Picture& view = inspector.picture(View::frame_parameters);
  EXPECT_TRUE(same(view.at(128 + p.band_low, 100), inspect::band_line));
  EXPECT_TRUE(same(view.at(128 + p.band_high, 64), inspect::band_line));
  EXPECT_TRUE(same(view.at(p.blur_x - 1, p.blur_y - 1), inspect::blur_ring));
  EXPECT_TRUE(same(view.at(p.blur_x + 64, p.blur_y + 64), inspect::blur_ring));
  // Inside the ring, the screen as it is: the blur's destination corner
  // lies outside the square unless the square covers it.
  const int x = p.blur_x + 10;
  const int y = p.blur_y + 10;
  EXPECT_TRUE(same(view.at(x, y), dac_colour(held, held.screen[inspect::cell_index(y, 320, x)])));
  EXPECT_TRUE(
      same(view.at(0, 204), {host::widen_level(p.top_left.red), host::widen_level(p.top_left.green),
                             host::widen_level(p.top_left.blue)}));
}

INSTANTIATE_TEST_SUITE_P(Runs, InspectorRunTest,
                         ::testing::Values(RunCase{12345, 1}, RunCase{12345, 100}, RunCase{0, 37}));

// The fast path, on one thread and with helpers drawing ahead, gives the
// literal procedures' views and numbers for the same frame.
TEST(InspectorPathsTest, FastPathGivesTheSameViews) {
  constexpr std::uint32_t ticks = 12345;
  constexpr std::uint32_t frames = 40;  // past the frames drawn before helpers start
  inspect::DemoInspector plain;
  ASSERT_TRUE(inspect_run(demo::main, ticks, frames, plain).captured);
  const std::function<int()> fast_paths[] = {[] { return fast::main_with_helpers(0); },
                                             [] { return fast::main_with_helpers(2); }};
  for (const auto& program : fast_paths) {
    inspect::DemoInspector fast;
    ASSERT_TRUE(inspect_run(program, ticks, frames, fast).captured);
    for (const View v : inspect::all_views) {
      EXPECT_EQ(fast.picture(v).rgb(), plain.picture(v).rgb()) << inspect::view_shape(v).name;
    }
    EXPECT_EQ(fast.json(), plain.json());
  }
}

// Keeps the poll after frame `keep` (the machine and the fast path's
// state), or goes on from it; captures at frame `frames`.
class KeepingHost final : public pc::Host {
 public:
  KeepingHost(std::uint32_t keep, std::uint32_t frames, bool resumed,
              inspect::DemoInspector& inspector)
      : keep_(keep),
        frames_(frames),
        polls_(resumed ? keep - 1 : 0),
        resumed_(resumed),
        inspector_(inspector) {}
  void keyboard_poll(pc::Machine& machine) override {
    ++polls_;
    if (resumed_) {
      inspector_.resume(machine, polls_);
      resumed_ = false;
    } else {
      inspector_.frame_drawn(machine, 0);
    }
    if (polls_ == keep_ && !machine_) {
      machine_ = std::make_unique<pc::MachineState>();
      machine.save(*machine_);
      --machine_->devices.moment.keyboard_polls;  // made again when gone on from
      kept_ok_ = fast::keep_frame(polls_, kept_);
    }
    if (polls_ == frames_) {
      captured_ = inspector_.capture(machine);
      machine.keyboard().receive(escape_make);
    }
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override {}

  std::unique_ptr<pc::MachineState> machine_;
  std::array<std::uint8_t, fast::kept_frame_bytes> kept_{};
  bool kept_ok_ = false;
  bool captured_ = false;

 private:
  std::uint32_t keep_;
  std::uint32_t frames_;
  std::uint32_t polls_;
  bool resumed_;
  inspect::DemoInspector& inspector_;
};

// A run gone on from a kept frame tells the inspector so (resume): at the
// frames after it, its views and numbers are the straight run's.
TEST(InspectorPathsTest, ARunGoneOnFromAKeptFrameGivesTheSameViews) {
  constexpr std::uint32_t ticks = 777;
  constexpr std::uint32_t keep = 50;
  for (const std::uint32_t frames : {keep + 1, keep + 9}) {
    SCOPED_TRACE(frames);
    inspect::DemoInspector straight;
    KeepingHost first(keep, frames, false, straight);
    {
      test_support::FreshMachine machine({.tick_count = ticks});
      straight.start(ticks);
      machine.attach(&first);
      fast::main_with_helpers(0);
      machine.attach(nullptr);
    }
    ASSERT_TRUE(first.captured_ && first.kept_ok_);
    inspect::DemoInspector resumed;
    KeepingHost again(keep, frames, true, resumed);
    {
      test_support::FreshMachine machine({.tick_count = ticks});
      machine.restore(*first.machine_);
      resumed.start(ticks);
      machine.attach(&again);
      fast::resume(first.kept_, 0);
      machine.attach(nullptr);
    }
    ASSERT_TRUE(again.captured_);
    EXPECT_EQ(resumed.json(), straight.json());
    for (const View v : inspect::all_views) {
      EXPECT_EQ(resumed.picture(v).rgb(), straight.picture(v).rgb()) << inspect::view_shape(v).name;
    }
  }
}

}  // namespace
