#include "colour/nearest_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "toolkit/rgb6.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using Palette = std::array<Rgb6, palette_entries>;

Palette filled_with(Rgb6 c) {
  Palette p{};
  p.fill(c);
  return p;
}

constexpr Rgb6 white{63, 63, 63};

TEST(ColourDistance, WeighsGreenMostAndBlueLeast) {
  const struct {
    std::uint8_t r, g, b;
    Rgb6 entry;
    std::int32_t expected;
  } cases[] = {
      {0, 0, 0, {0, 10, 0}, 150 * 10 * 10},
      {0, 0, 0, {12, 0, 0}, 77 * 12 * 12},
      {0, 0, 0, {0, 0, 12}, 29 * 12 * 12},
      {5, 5, 5, {5, 5, 5}, 0},
      // The differences are signed: below and above give the same distance.
      {10, 10, 10, {13, 7, 13}, 77 * 9 + 150 * 9 + 29 * 9},
      // The largest a byte triple can reach; no overflow in 32 bits.
      {255, 255, 255, {0, 0, 0}, 16646400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour::colour_distance(c.r, c.g, c.b, c.entry), c.expected)
        << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
  }
}

TEST(NearestColourExhaustive, ExactMatchReturnsTheLowestEntryHoldingIt) {
  Palette p = filled_with(white);
  p[9] = {20, 30, 40};
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 20, 30, 40), 9);
  p[5] = {20, 30, 40};
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 20, 30, 40), 5);
  // White is held by every other entry: the first of them.
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 63, 63, 63), 0);
}

// Entries 3 and 7 at the same distance, whichever holds which colour: the
// lower colour number wins.
TEST(NearestColourExhaustive, EquidistantEntriesGiveTheLowerColourNumber) {
  for (const bool swapped : {false, true}) {
    Palette p = filled_with(white);
    p[3] = swapped ? Rgb6{10, 0, 0} : Rgb6{0, 0, 0};
    p[7] = swapped ? Rgb6{0, 0, 0} : Rgb6{10, 0, 0};
    EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 5, 0, 0), 3) << swapped;
  }
}

// 150 x 10^2 = 15000 against 77 x 12^2 = 11088: entry 1 wins although
// entry 0 is nearer by the unweighted measure.
TEST(NearestColourExhaustive, WeightedDistanceDecides) {
  Palette p = filled_with(white);
  p[0] = {0, 10, 0};
  p[1] = {12, 0, 0};
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 0, 0, 0), 1);
}

TEST(NearestColourExhaustive, AllEqualPaletteAlwaysGivesZero) {
  const Palette p = filled_with({17, 33, 50});
  for (const Rgb6 c : {Rgb6{0, 0, 0}, Rgb6{17, 33, 50}, Rgb6{63, 63, 63}, Rgb6{255, 0, 128}}) {
    EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), c.red, c.green, c.blue), 0);
  }
}

// Components above 63 are matched by the same formula, not masked to six
// bits: (64, 0, 0) is nearest the red, where a masked 0 would pick black.
TEST(NearestColourExhaustive, ComponentsAbove63UseTheSameFormula) {
  Palette p = filled_with({0, 0, 0});
  p[10] = {63, 0, 0};
  p[20] = {0, 63, 0};
  p[30] = {0, 0, 63};
  p[40] = {63, 63, 63};
  const struct {
    std::uint8_t r, g, b;
    std::uint8_t expected;
  } cases[] = {
      {64, 0, 0, 10},  {255, 0, 0, 10},     {0, 128, 0, 20},
      {0, 0, 200, 30}, {255, 255, 255, 40}, {128, 128, 0, 40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), c.r, c.g, c.b), c.expected)
        << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
  }
}

}  // namespace
