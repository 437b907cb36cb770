#include "demo/base_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <tuple>

#include "colour/hsl.h"
#include "colour/nearest_colour.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/sha256.h"
#include "toolkit/vga.h"

using toolkit::palette_bytes;
using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using Palette = std::array<Rgb6, palette_entries>;

// The last 768 bytes of every reference dump: the adapter's palette after
// set-up, whatever the tick count or the number of frames.
constexpr const char* sorted_palette_sha256 =
    "a3e59c7dda40f8a9c9d2aefcbc397720d9a8d25eb746b00a53531e8322995b2c";

std::tuple<int, int, int> key(const Rgb6& c) {
  return {c.red, c.green, c.blue};
}

std::span<const std::uint8_t> bytes_of(const Palette& p) {
  return {reinterpret_cast<const std::uint8_t*>(p.data()), palette_bytes};
}

Palette filled() {
  Palette p;
  std::memset(p.data(), 0xEE, palette_bytes);  // the fill must clear what was there
  demo::fill_base_palette(p.data());
  return p;
}

TEST(FillBasePalette, TellingEntries) {
  const Palette p = filled();
  const struct {
    unsigned entry;
    Rgb6 colour;
  } cases[] = {
      {0, {0, 0, 0}},    {1, {16, 0, 0}},   {4, {63, 0, 0}},    {5, {0, 16, 0}},
      {24, {63, 63, 0}}, {25, {0, 0, 16}},  {62, {32, 32, 32}}, {124, {63, 63, 63}},
      {125, {0, 0, 4}},  {126, {0, 4, 0}},  {127, {4, 0, 0}},   {128, {0, 0, 0}},
      {129, {8, 0, 0}},  {132, {56, 0, 0}}, {153, {0, 0, 8}},   {252, {56, 56, 56}},
      {253, {4, 0, 4}},  {254, {0, 4, 4}},  {255, {4, 4, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key(p[c.entry]), key(c.colour)) << "entry " << c.entry;
  }
}

// Each cube entry at 25 b + 5 g + r holds (level[r], level[g], level[b]) of
// its own pass: the first cube's top level is clamped to 63, and the second
// pass's index 0 is level 0, not its base 248.
TEST(FillBasePalette, CubesFollowTheirLevelTables) {
  const Palette p = filled();
  const std::uint8_t levels[2][5] = {{0, 16, 32, 48, 63}, {0, 8, 24, 40, 56}};
  for (unsigned pass = 0; pass < 2; ++pass) {
    for (unsigned b = 0; b < 5; ++b) {
      for (unsigned g = 0; g < 5; ++g) {
        for (unsigned r = 0; r < 5; ++r) {
          const unsigned entry = 128 * pass + 25 * b + 5 * g + r;
          const Rgb6 expected{levels[pass][r], levels[pass][g], levels[pass][b]};
          ASSERT_EQ(key(p[entry]), key(expected)) << "entry " << entry;
        }
      }
    }
  }
}

// The nearest entry to black is entry 0, already black, so the step that
// blackens it changes nothing; black is held twice (0 and 128).
TEST(FillBasePalette, NearestToBlackIsAlreadyBlack) {
  const Palette p = filled();
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 0, 0, 0), 0);
  std::set<std::tuple<int, int, int>> distinct;
  for (const Rgb6& c : p) {
    distinct.insert(key(c));
  }
  EXPECT_EQ(distinct.size(), 255U);
}

// Swapping the arguments of the comparator negates its result, for every
// pair of entries that the sort compares.
TEST(FillBasePalette, PaletteOrderIsAntisymmetricOverItsEntries) {
  const Palette p = filled();
  int failures = 0;
  for (const Rgb6& a : p) {
    for (const Rgb6& b : p) {
      const int ab = colour::compare_hsl(&a, &b);
      const int ba = colour::compare_hsl(&b, &a);
      if ((ab != -ba || ab < -1 || ab > 1) && ++failures <= 5) {
        ADD_FAILURE() << "(" << int{a.red} << ", " << int{a.green} << ", " << int{a.blue}
                      << ") and (" << int{b.red} << ", " << int{b.green} << ", " << int{b.blue}
                      << ") give " << ab << " and " << ba;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

class BuildBasePaletteTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    std::memset(palette_.data(), 0xEE, palette_bytes);
    demo::build_base_palette(palette_.data());
  }
  Palette palette_{};
};

TEST_F(BuildBasePaletteTest, IsTheReferencePalette) {
  EXPECT_EQ(test_support::sha256_hex(bytes_of(palette_)), sorted_palette_sha256);
}

TEST_F(BuildBasePaletteTest, IsASortedPermutationWithTheBlacksFirst) {
  EXPECT_EQ(key(palette_[0]), key({0, 0, 0}));
  EXPECT_EQ(key(palette_[1]), key({0, 0, 0}));
  std::set<std::tuple<int, int, int>> distinct;
  for (const Rgb6& c : palette_) {
    distinct.insert(key(c));
  }
  EXPECT_EQ(distinct.size(), 255U);

  // The same 256 entries as before the sort.
  Palette before = filled();
  Palette after = palette_;
  const auto less = [](const Rgb6& a, const Rgb6& b) { return key(a) < key(b); };
  std::sort(before.begin(), before.end(), less);
  std::sort(after.begin(), after.end(), less);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(),
                         [](const Rgb6& a, const Rgb6& b) { return key(a) == key(b); }));
}

// The DAC keeps only six bits, so a 64 would reach it as 0: the levels are
// checked in the buffer, and the DAC against the buffer.
TEST_F(BuildBasePaletteTest, LoadsTheSortedPaletteIntoTheDac) {
  const auto bytes = bytes_of(palette_);
  EXPECT_LE(*std::max_element(bytes.begin(), bytes.end()), 63);
  const auto dac = machine_.dac().levels();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dac.begin()));
}

}  // namespace
