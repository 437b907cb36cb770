#include "demo/heat_field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "effects/buffers.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace {

using demo::HeatField;

constexpr std::size_t source_row = 8320;
constexpr std::size_t source_last = 8447;

// The driver's buffers, allocated as the driver does.
class HeatFieldTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    field_.assign(demo::heat_field_allocation, 0xEE);
    HeatField = field_.data();
    toolkit::seed_random(1);
  }
  void TearDown() override { HeatField = nullptr; }

  void fill_rows(std::size_t first_row, std::size_t rows, std::uint8_t value) {
    std::fill_n(field_.begin() + static_cast<std::ptrdiff_t>(first_row * 128), rows * 128, value);
  }

  std::vector<std::uint8_t> field_;
};

TEST_F(HeatFieldTest, InitClearsTheFieldAndFillsTheSourceWithLowBytesOfDraws) {
  toolkit::seed_random(1);
  demo::init_heat_field();
  for (std::size_t i = 0; i < source_row; ++i) {
    ASSERT_EQ(HeatField[i], 0) << i;
  }
  EXPECT_EQ(HeatField[source_row], 0);
  EXPECT_EQ(HeatField[source_last], 0);
  EXPECT_EQ(HeatField[demo::heat_field_bytes], 0);  // the guard byte
  // The first states after seed 1 are 0x3619636A, 0x78E47B53, 0x213B87BC.
  EXPECT_EQ(HeatField[source_row + 1], 0x6A);
  EXPECT_EQ(HeatField[source_row + 2], 0x53);
  EXPECT_EQ(HeatField[source_row + 3], 0xBC);
  // 126 draws in all.
  toolkit::seed_random(1);
  for (int i = 0; i < 126; ++i) {
    toolkit::rand32();
  }
  const std::uint32_t after_126 = toolkit::random_state();
  toolkit::seed_random(1);
  demo::init_heat_field();
  EXPECT_EQ(toolkit::random_state(), after_126);
}

// A uniform region changes by the rise rule alone: +12, minus the low five
// bits of the cell below, never below 0; the +12 is an 8-bit addition.
TEST_F(HeatFieldTest, UniformRegionsFollowTheRiseRule) {
  const struct {
    std::uint8_t value;
    std::uint8_t after;
  } cases[] = {{0, 12}, {12, 12}, {44, 44}, {250, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value));
    // The source row's first cell, never written by the update, is the
    // below-right neighbour of row 63's last cell: it is uniform too.
    fill_rows(0, 66, c.value);
    demo::update_heat_field();
    // Rows 0..63 see only row 64 and above as it was before the pass; row 64
    // itself reads the freshly stirred source row.
    for (std::size_t i = 0; i < 64 * 128; ++i) {
      ASSERT_EQ(HeatField[i], c.after) << i;
    }
  }
}

TEST_F(HeatFieldTest, ColumnZeroTakesTheLastCellOfItsOwnRowAsBelowLeft) {
  fill_rows(0, 65, 0);
  HeatField[127] = 200;  // row 0, column 127: read by cell 0 before it is updated
  demo::update_heat_field();
  EXPECT_EQ(HeatField[0], 200 / 4 + 12);
  // Column 127's below-right neighbour is column 0 two rows down.
  fill_rows(0, 65, 0);
  HeatField[256] = 100;  // row 2, column 0
  demo::update_heat_field();
  EXPECT_EQ(HeatField[127], 100 / 4 + 12);
}

// Source row: the walk is in place and ascending, so the left neighbour is
// already new and the right one still old; no clamping, the result wraps.
TEST_F(HeatFieldTest, SourceRowWrapsBelowZero) {
  // A seed whose first rand_below(16) is 0.
  std::uint32_t seed = 0;
  for (;; ++seed) {
    toolkit::seed_random(seed);
    if (toolkit::rand_below(16) == 0) {
      break;
    }
  }
  fill_rows(65, 1, 0);
  toolkit::seed_random(seed);
  demo::update_heat_field();
  EXPECT_EQ(HeatField[source_row + 1], 252);  // average 0, draw 0: 0 + 0 - 4
}

TEST_F(HeatFieldTest, SourceRowUsesTheNewLeftAndTheOldRightNeighbour) {
  toolkit::seed_random(7);
  demo::init_heat_field();
  const std::vector<std::uint8_t> before(field_.begin() + source_row, field_.begin() + 8448);
  // The draws the update will make, in order.
  const std::uint32_t state = toolkit::random_state();
  std::vector<std::uint32_t> draws;
  for (int i = 0; i < 126; ++i) {
    draws.push_back(toolkit::rand_below(16));
  }
  const std::uint32_t after = toolkit::random_state();
  toolkit::seed_random(state);
  demo::update_heat_field();
  for (std::size_t c = 1; c < 127; ++c) {
    const unsigned left = HeatField[source_row + c - 1];  // already new
    const unsigned s = left + 2U * before[c] + before[c + 1];
    const unsigned value = (s >> 2) + draws[c - 1] - 4;
    ASSERT_EQ(HeatField[source_row + c], static_cast<std::uint8_t>(value)) << c;
  }
  EXPECT_EQ(HeatField[source_row], 0);
  EXPECT_EQ(HeatField[source_last], 0);
  EXPECT_EQ(toolkit::random_state(), after);  // exactly the 126 draws
}

TEST_F(HeatFieldTest, SourceEndCellsStayColdForAWholeRun) {
  demo::init_heat_field();
  for (int frame = 0; frame < 500; ++frame) {
    demo::update_heat_field();
    ASSERT_EQ(HeatField[source_row], 0);
    ASSERT_EQ(HeatField[source_last], 0);
    ASSERT_EQ(HeatField[demo::heat_field_bytes], 0);
  }
}

TEST(ShadeRowFor, PicksTheRampByColumnAndTheRowByHeat) {
  const struct {
    unsigned x, h;
    std::int16_t low, high;
    unsigned row;
  } cases[] = {
      {40, 0, 40, 60, 32},   {39, 15, 40, 60, 32}, {40, 16, 40, 60, 33},  // heat ramp up to low
      {40, 255, 40, 60, 47}, {41, 0, 40, 60, 31},  {41, 7, 40, 60, 31},   // fade in between
      {59, 8, 40, 60, 30},   {50, 248, 40, 60, 0}, {50, 255, 40, 60, 0},
      {60, 0, 40, 60, 48},   {60, 15, 40, 60, 48}, {127, 255, 40, 60, 63},  // cold from high on
      {50, 0, 50, 50, 32},   {51, 0, 50, 50, 48},  {49, 100, 50, 50, 38},   // equal limits: no fade
      {0, 0, 114, 114, 32},  {14, 0, 14, 114, 32}, {115, 0, 14, 114, 48},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(demo::shade_row_for(c.x, c.h, c.low, c.high), c.row)
        << "x " << c.x << " h " << c.h << " band " << c.low << ".." << c.high;
  }
}

// The panel is the gradient panel moved 128 columns right, each pixel through
// the shade row of its heat cell.
TEST_F(HeatFieldTest, CompositePanelRecoloursThroughTheShadeTable) {
  std::vector<std::uint8_t> table(effects::shade_table_bytes);
  for (std::size_t row = 0; row < 64; ++row) {
    for (std::size_t c = 0; c < 256; ++c) {
      table[row * 256 + c] = static_cast<std::uint8_t>(row * 4 + (c & 3));
    }
  }
  effects::ShadeTable = table.data();
  for (int y = 64; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      toolkit::put_pixel(x, y, (x + y) & 3);
      HeatField[static_cast<std::size_t>((y - 64) * 128 + x)] = static_cast<std::uint8_t>(x * 2);
    }
  }
  demo::composite_panel(30, 90);
  effects::ShadeTable = nullptr;
  for (int y = 64; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const unsigned row =
          demo::shade_row_for(static_cast<unsigned>(x), static_cast<unsigned>(x * 2), 30, 90);
      ASSERT_EQ(toolkit::get_pixel(128 + x, y), static_cast<int>(row * 4 + ((x + y) & 3)))
          << x << "," << y;
    }
    ASSERT_EQ(toolkit::get_pixel(256, y), 0);  // nothing past the panel
  }
}

}  // namespace
