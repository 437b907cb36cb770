#include "effects/shade_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "tests/colour/colour_fixtures.h"
#include "tests/effects/effects_buffers.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/sha256.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using effects_test::screen_area;

using colour_test::entry_holding;
using effects::ShadeEndpoint;
using effects_test::EffectsBuffers;

// The top-left 256 x 64 area of every reference dump: the shade table's
// picture, drawn once at set-up and never covered.
constexpr const char* shade_picture_sha256 =
    "15161dfa9bbaa803fb91ec7fdf93e58eb5b625785d8064660141d6cc95b8ebaa";

constexpr ShadeEndpoint itself{0, 0, 0, 0, 0};
constexpr ShadeEndpoint black{0, 0, 0, 255, 255};
constexpr ShadeEndpoint red_tint{63, 0, 0, 80, 64};
constexpr ShadeEndpoint yellow_tint{63, 63, 0, 160, 64};
constexpr ShadeEndpoint near_white{63, 63, 63, 255, 0};
constexpr ShadeEndpoint blue_tint{0, 0, 63, 80, 64};
constexpr ShadeEndpoint cyan_tint{0, 63, 63, 160, 64};
constexpr ShadeEndpoint all_endpoints[] = {itself,     black,     red_tint, yellow_tint,
                                           near_white, blue_tint, cyan_tint};

std::tuple<int, int, int> key(const Rgb6& c) {
  return {c.red, c.green, c.blue};
}

TEST(ShadeWeights, EndpointsOfTheSevenBands) {
  const struct {
    ShadeEndpoint endpoint;
    int tr, tg, tb, grey, keep;
  } cases[] = {
      {black, 0, 0, 0, 0, 1},         {itself, 0, 0, 0, 0, 256},
      {red_tint, 19, 0, 0, 44, 132},  {yellow_tint, 39, 39, 0, 24, 72},
      {near_white, 62, 62, 62, 0, 1}, {blue_tint, 0, 0, 19, 44, 132},
      {cyan_tint, 0, 39, 39, 24, 72},
  };
  for (const auto& c : cases) {
    const auto w = effects::shade_weights(c.endpoint);
    SCOPED_TRACE(testing::Message() << int{c.endpoint.red} << ", " << int{c.endpoint.green} << ", "
                                    << int{c.endpoint.blue} << ", " << int{c.endpoint.tint_weight}
                                    << ", " << int{c.endpoint.grey_weight});
    EXPECT_EQ(w.tint_red, c.tr);
    EXPECT_EQ(w.tint_green, c.tg);
    EXPECT_EQ(w.tint_blue, c.tb);
    EXPECT_EQ(w.grey, c.grey);
    EXPECT_EQ(w.keep, c.keep);
  }
}

// A grey weight of 255 leaves K = 1 whatever the tint's share, and the three
// weights always make 256.
TEST(ShadeWeights, GreyWeight255LeavesKeepAtOne) {
  for (int tint = 0; tint < 256; ++tint) {
    const auto w = effects::shade_weights({63, 63, 63, static_cast<std::uint8_t>(tint), 255});
    ASSERT_EQ(w.keep, 1) << tint;
    ASSERT_EQ(tint + w.grey + w.keep, 256) << tint;
  }
}

TEST(ShadeOf, WorkedExample) {
  const Rgb6 c{10, 20, 30};  // luma 4640; under the red tint grey = 3
  EXPECT_EQ(key(effects::shade_of(c, effects::shade_weights(red_tint))), key({27, 13, 18}));
  EXPECT_EQ(key(effects::shade_of(c, effects::shade_weights(yellow_tint))), key({42, 45, 9}));
  EXPECT_EQ(key(effects::shade_of(c, effects::shade_weights(blue_tint))), key({8, 13, 37}));
  EXPECT_EQ(key(effects::shade_of(c, effects::shade_weights(cyan_tint))), key({3, 45, 48}));
}

// Over the whole 6-bit cube: the identity, black and (62, 62, 62) endpoints
// give what they promise, and no endpoint of the table lifts a level above
// 63.
TEST(ShadeOf, EndpointsOverTheWholeCube) {
  const auto w_itself = effects::shade_weights(itself);
  const auto w_black = effects::shade_weights(black);
  const auto w_white = effects::shade_weights(near_white);
  int failures = 0;
  for (int r = 0; r < 64; ++r) {
    for (int g = 0; g < 64; ++g) {
      for (int b = 0; b < 64; ++b) {
        const Rgb6 c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                     static_cast<std::uint8_t>(b)};
        bool ok = key(effects::shade_of(c, w_itself)) == key(c) &&
                  key(effects::shade_of(c, w_black)) == key({0, 0, 0}) &&
                  key(effects::shade_of(c, w_white)) == key({62, 62, 62});
        for (const ShadeEndpoint& e : all_endpoints) {
          const Rgb6 s = effects::shade_of(c, effects::shade_weights(e));
          ok = ok && s.red <= 63 && s.green <= 63 && s.blue <= 63;
        }
        if (!ok && ++failures <= 5) {
          ADD_FAILURE() << "(" << r << ", " << g << ", " << b << ")";
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// The table rows are tested through an index laid out so that
// nearest_colour_bucketed returns the entry holding exactly the colour it is
// asked for, whenever the palette holds it: each entry then shows exactly
// which levels the builder asked for.
class ShadeRowsTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  // Colours whose shades are traced: A through all 64 rows, B through the
  // fade.
  static constexpr unsigned entry_a = 100;
  static constexpr unsigned entry_b = 200;
  static constexpr Rgb6 colour_a{10, 20, 30};
  static constexpr Rgb6 colour_b{63, 1, 32};

  void SetUp() override {
    toolkit::set_video_mode(1);
    std::fill_n(buffers_.table(), effects::shade_table_bytes, std::uint8_t{0xEE});
  }

  // Places the colours a test expects to be asked for, A and B at their
  // entries and the rest white, then lays out the exact-colour index.
  void use_palette(const std::vector<Rgb6>& asked) {
    auto& p = buffers_.palette;
    p.fill({63, 63, 63});
    p[entry_a] = colour_a;
    p[entry_b] = colour_b;
    unsigned next = 0;
    for (const Rgb6& c : asked) {
      if (entry_holding(p.data(), c) >= 0 && key(c) != key({63, 63, 63})) {
        continue;
      }
      while (next == entry_a || next == entry_b) {
        ++next;
      }
      ASSERT_LT(next, palette_entries);
      p[next++] = c;
    }
    colour_test::index_exact_colours(p.data());
  }

  std::uint8_t entry(unsigned row, unsigned c) { return buffers_.table()[row * 256 + c]; }
  int holding(Rgb6 c) { return entry_holding(buffers_.palette.data(), c); }

  EffectsBuffers buffers_;
};

// Rows 32..63 for colour A, worked by hand from the shades (27, 13, 18) red,
// (42, 45, 9) yellow, (8, 13, 37) blue, (3, 45, 48) cyan and (62, 62, 62):
// each row j of an n-row band asks for (F (n - j) + S j) / n, truncated.
// Rows 36..43 are the worked example of band 3.
constexpr Rgb6 heat_and_cold_of_a[32] = {
    // 32..35: A itself towards the red tint.
    {10, 20, 30},
    {14, 18, 27},
    {18, 16, 24},
    {22, 14, 21},
    // 36..43: the red tint towards the yellow.
    {27, 13, 18},
    {28, 17, 16},
    {30, 21, 15},
    {32, 25, 14},
    {34, 29, 13},
    {36, 33, 12},
    {38, 37, 11},
    {40, 41, 10},
    // 44..47: the yellow towards (62, 62, 62), three quarters of the way at most.
    {42, 45, 9},
    {47, 49, 22},
    {52, 53, 35},
    {57, 57, 48},
    // 48..51: A itself towards the blue tint.
    {10, 20, 30},
    {9, 18, 31},
    {9, 16, 33},
    {8, 14, 35},
    // 52..59: the blue tint towards the cyan.
    {8, 13, 37},
    {7, 17, 38},
    {6, 21, 39},
    {6, 25, 41},
    {5, 29, 42},
    {4, 33, 43},
    {4, 37, 45},
    {3, 41, 46},
    // 60..63: the cyan towards (62, 62, 62).
    {3, 45, 48},
    {17, 49, 51},
    {32, 53, 55},
    {47, 57, 58},
};

// Fade row k asks for each level x k / 32, truncated.
Rgb6 faded(Rgb6 c, unsigned k) {
  return {static_cast<std::uint8_t>(c.red * k / 32), static_cast<std::uint8_t>(c.green * k / 32),
          static_cast<std::uint8_t>(c.blue * k / 32)};
}

TEST_F(ShadeRowsTest, SevenBandsAskForTheBlendedShades) {
  std::vector<Rgb6> asked(std::begin(heat_and_cold_of_a), std::end(heat_and_cold_of_a));
  for (unsigned k = 0; k < 32; ++k) {
    asked.push_back(faded(colour_a, k));
    asked.push_back(faded(colour_b, k));
  }
  use_palette(asked);
  for (const effects::ShadeBand& band : effects::shade_bands) {
    effects::build_shade_rows(buffers_.palette.data(), band.first_row, band.row_count, band.from,
                              band.to);
  }
  for (unsigned row = 0; row < 64; ++row) {
    const Rgb6 a = row < 32 ? faded(colour_a, row) : heat_and_cold_of_a[row - 32];
    EXPECT_EQ(entry(row, entry_a), holding(a)) << "colour A, row " << row;
  }
  for (unsigned row = 0; row < 32; ++row) {
    EXPECT_EQ(entry(row, entry_b), holding(faded(colour_b, row))) << "colour B, row " << row;
  }
  // Row 0 is black for every colour; row 31 turns 63 into 61 and 1 into 0.
  EXPECT_EQ(entry(0, entry_b), holding({0, 0, 0}));
  EXPECT_EQ(entry(31, entry_b), holding({61, 0, 31}));
  EXPECT_TRUE(buffers_.guard_intact());
}

TEST_F(ShadeRowsTest, ARowCountOfZeroWritesAndDrawsNothing) {
  use_palette({});
  for (int x = 0; x < 320; x += 7) {
    toolkit::put_pixel(x, 10, 3);
  }
  const auto screen_before = screen_area(0, 0, 320, 200);
  effects::build_shade_rows(buffers_.palette.data(), 10, 0, red_tint, yellow_tint);
  EXPECT_EQ(screen_area(0, 0, 320, 200), screen_before);
  const std::span<const std::uint8_t> table(buffers_.table(), effects::shade_table_bytes);
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](std::uint8_t v) { return v == 0xEE; }));
}

// One row is the from_shade itself: to_shade, here (62, 62, 62), has no say.
TEST_F(ShadeRowsTest, ARowCountOfOneGivesTheFromShade) {
  use_palette({{27, 13, 18}, {62, 62, 62}});
  effects::build_shade_rows(buffers_.palette.data(), 5, 1, red_tint, near_white);
  EXPECT_EQ(entry(5, entry_a), holding({27, 13, 18}));
  for (const unsigned row : {4U, 6U}) {
    EXPECT_EQ(entry(row, entry_a), 0xEE) << row;
  }
}

// Rows 60..63 are the first four of a ten-row blend; rows 64..69 would lie
// past the table and below the picture, and are neither written nor drawn.
TEST_F(ShadeRowsTest, RowsPastTheTableAreNeverWritten) {
  // A towards (62, 62, 62) in ten rows: (10 (10 - j) + 62 j) / 10, ...
  const Rgb6 rows[4] = {{10, 20, 30}, {15, 24, 33}, {20, 28, 36}, {25, 32, 39}};
  use_palette(std::vector<Rgb6>(std::begin(rows), std::end(rows)));
  for (int x = 0; x < 256; ++x) {
    for (int y = 64; y < 70; ++y) {
      toolkit::put_pixel(x, y, 9);
    }
  }
  effects::build_shade_rows(buffers_.palette.data(), 60, 10, itself, near_white);
  for (unsigned j = 0; j < 4; ++j) {
    EXPECT_EQ(entry(60 + j, entry_a), holding(rows[j])) << "row " << 60 + j;
  }
  EXPECT_TRUE(buffers_.guard_intact());
  for (int y = 64; y < 70; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(toolkit::get_pixel(x, y), 9) << x << ", " << y;
    }
  }
}

// With the program's palette and index: the picture is the table, entry
// (row, c) at (c, row), and it is the reference dumps' picture byte for byte.
TEST(ShadeTablePicture, MatchesTheTableAndTheReference) {
  const test_support::FreshMachine machine;
  toolkit::set_video_mode(1);
  EffectsBuffers buffers;
  buffers.palette = colour_test::sorted_base_palette();
  colour::build_colour_index(buffers.palette.data());
  for (const effects::ShadeBand& band : effects::shade_bands) {
    effects::build_shade_rows(buffers.palette.data(), band.first_row, band.row_count, band.from,
                              band.to);
  }
  const auto picture = screen_area(0, 0, 256, 64);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), buffers.table()));
  EXPECT_EQ(test_support::sha256_hex(picture), shade_picture_sha256);
  // Nothing beside or below the picture.
  for (int y = 0; y < 70; ++y) {
    for (int x = y < 64 ? 256 : 0; x < 320; ++x) {
      ASSERT_EQ(toolkit::get_pixel(x, y), 0) << x << ", " << y;
    }
  }
  EXPECT_TRUE(buffers.guard_intact());
}

}  // namespace
