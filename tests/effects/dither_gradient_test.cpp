#include "effects/dither_gradient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "colour/colour_index.h"
#include "tests/colour/colour_fixtures.h"
#include "tests/effects/effects_buffers.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace {

using effects_test::screen_area;

using effects::Fixed16;
using effects_test::EffectsBuffers;

constexpr std::uint32_t noise_bound = 0x60000;
constexpr Fixed16 noise_offset = 0x30000;
constexpr Fixed16 level = 0x10000;

void gradient(int x0, int y0, int x1, int y1, Rgb6 tl, Rgb6 tr, Rgb6 bl, Rgb6 br) {
  effects::dither_gradient(static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
                           static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1), &tl, &tr,
                           &bl, &br);
}

// The generator's state after `seed` and `draws` bounded draws of the noise.
std::uint32_t state_after(std::uint32_t seed, std::size_t draws) {
  toolkit::seed_random(seed);
  for (std::size_t i = 0; i < draws; ++i) {
    toolkit::rand_below(noise_bound);
  }
  return toolkit::random_state();
}

// The first `count` noise values a gradient drawn after `seed` adds: red,
// green, blue of pixel 0, then of pixel 1, and so on.
std::vector<Fixed16> noise_after(std::uint32_t seed, std::size_t count) {
  toolkit::seed_random(seed);
  std::vector<Fixed16> noise;
  for (std::size_t i = 0; i < count; ++i) {
    noise.push_back(static_cast<Fixed16>(toolkit::rand_below(noise_bound)) - noise_offset);
  }
  return noise;
}

// With the program's palette and its own index, for the tests that need a
// realistic picture but no exact levels.
class DitherGradientTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    buffers_.palette = colour_test::sorted_base_palette();
    colour::build_colour_index(buffers_.palette.data());
  }
  EffectsBuffers buffers_;
};

TEST_F(DitherGradientTest, DrawsThreeNumbersAPixelAndPaintsOnlyItsRectangle) {
  const struct {
    int x0, y0, x1, y1;
    Rgb6 corner;
  } cases[] = {
      {0, 64, 128, 128, {20, 40, 10}},
      {5, 5, 6, 6, {0, 0, 0}},
      {0, 0, 320, 2, {31, 31, 31}},
      // The clamp decides every pixel here, and the noise is drawn anyway.
      {100, 150, 107, 161, {63, 63, 63}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << ", " << c.x1 << ", " << c.y1);
    toolkit::set_video_mode(1);
    const std::uint32_t seed = 0x1234567U + static_cast<std::uint32_t>(c.x1);
    const std::size_t draws = 3U * static_cast<std::size_t>((c.x1 - c.x0) * (c.y1 - c.y0));
    const std::uint32_t expected = state_after(seed, draws);
    toolkit::seed_random(seed);
    gradient(c.x0, c.y0, c.x1, c.y1, c.corner, c.corner, c.corner, c.corner);
    EXPECT_EQ(toolkit::random_state(), expected);
    // Nothing outside the rectangle is drawn.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        if (!inside) {
          ASSERT_EQ(toolkit::get_pixel(x, y), 0) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(DitherGradientTest, ARectangleOutsideTheLimitsDrawsNothing) {
  const struct {
    int x0, y0, x1, y1;
  } cases[] = {
      {10, 10, 10, 20},  // width 0
      {20, 10, 10, 20},  // width below 0
      {0, 10, 321, 20},  // wider than the error rows
      {10, 10, 20, 10},  // height 0
      {10, 20, 20, 10},  // height below 0
  };
  const Rgb6 grey{40, 40, 40};
  const auto before = screen_area(0, 0, 320, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << ", " << c.x1 << ", " << c.y1);
    toolkit::seed_random(99);
    gradient(c.x0, c.y0, c.x1, c.y1, grey, grey, grey, grey);
    EXPECT_EQ(toolkit::random_state(), 99U);
    EXPECT_EQ(screen_area(0, 0, 320, 200), before);
  }
}

// Equal corners make every step 0, yet noise and diffusion still vary the
// picture, and from one call to the next as the generator moves on. The
// same generator state repeats the picture exactly, whatever an earlier call
// left in the error rows.
TEST_F(DitherGradientTest, NoiseVariesEqualCornersAndTheSameStateRepeatsThePicture) {
  const Rgb6 grey{31, 31, 31};
  toolkit::seed_random(2024);
  gradient(0, 64, 128, 128, grey, grey, grey, grey);
  const auto first = screen_area(0, 64, 128, 128);
  EXPECT_GT(std::set<std::uint8_t>(first.begin(), first.end()).size(), 1U);

  gradient(0, 64, 128, 128, grey, grey, grey, grey);
  EXPECT_NE(screen_area(0, 64, 128, 128), first);

  // A wider call with other corners, then the first again.
  gradient(0, 64, 320, 70, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0});
  toolkit::seed_random(2024);
  gradient(0, 64, 128, 128, grey, grey, grey, grey);
  EXPECT_EQ(screen_area(0, 64, 128, 128), first);
}

// ---------------------------------------------------------------------------
// Exact probes of the arithmetic, through the screen.
//
// The index is laid out so that nearest_colour_fast is the red bucket:
// colour n for red levels 8n .. 8n + 7, whatever green and blue do. Entry n
// holds the red level `red_levels[n]` (green and blue 0, like the probe's
// corners), so the error a matched pixel leaves is known too.
//
// A probe is one pixel, the target, whose red sum (base + noise + the error
// it receives) the set-up puts exactly on a bucket boundary, 8 levels, if
// the arithmetic under test is as defined, or exactly one below it. The
// target's colour then tells 1 from 0: a share or a base off by even 1/65536
// of a level shows. The set-up is found by search: the seed fixes one noise
// value exactly (a draw is the generator state >> 13, so a state and with it
// a seed can be worked back from it), the other values are whatever that seed
// gives, and a corner level and a width or height set the target's base.
// ---------------------------------------------------------------------------

constexpr Fixed16 boundary = 8 * level;
constexpr std::uint32_t increment = 0x361962E9;

constexpr std::uint32_t inverse_of_129() {
  std::uint32_t x = 129;  // correct to 3 bits; each round doubles them
  for (int i = 0; i < 5; ++i) {
    x *= 2U - 129U * x;
  }
  return x;
}
static_assert(inverse_of_129() * 129U == 1U);

// Seeds whose draw number `k` (from 0) adds exactly `noise`.
std::vector<std::uint32_t> seeds_with_noise(std::size_t k, Fixed16 noise) {
  std::vector<std::uint32_t> seeds;
  const auto high = static_cast<std::uint32_t>(noise + noise_offset) << 13;
  for (std::uint32_t low = 0; low < 0x2000; ++low) {
    const std::uint32_t wanted = high | low;
    // The state before the draw is some steps back; rejected states in
    // between add steps, so try a few.
    std::uint32_t seed = wanted;
    for (std::size_t steps = 1; steps <= k + 12; ++steps) {
      seed = (seed - increment) * inverse_of_129();
      if (steps > k && noise_after(seed, k + 1)[k] == noise && toolkit::random_state() == wanted) {
        seeds.push_back(seed);
        break;
      }
    }
  }
  return seeds;
}

// Seeds for which nothing in particular is arranged.
std::vector<std::uint32_t> plain_seeds(std::uint32_t count) {
  std::vector<std::uint32_t> seeds(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    seeds[i] = 0x9E3779B9U * (i + 1);
  }
  return seeds;
}

// A corner's red level and the width or height that give a base.
struct Setting {
  std::uint8_t red;
  int size;
};
using Bases = std::map<Fixed16, Setting>;

// Bases reachable as `of(red, size)` for red levels 1..63.
Bases bases(int max_size, const std::function<std::optional<Fixed16>(int, int)>& of) {
  Bases out;
  for (int red = 1; red < 64; ++red) {
    for (int size = 2; size <= max_size; ++size) {
      if (const auto base = of(red, size)) {
        out.emplace(*base, Setting{static_cast<std::uint8_t>(red), size});
      }
    }
  }
  return out;
}

struct Found {
  std::uint32_t seed;
  Setting setting;
};

// The first seed of `seeds` (and setting) for which the target's sum is
// exactly `aim`: needed_base(noise) must be a reachable base, and
// `holds(noise, setting)` true.
std::optional<Found> find_probe(
    const std::vector<std::uint32_t>& seeds, std::size_t draws, const Bases& reachable,
    const std::function<Fixed16(const std::vector<Fixed16>&)>& needed_base,
    const std::function<bool(const std::vector<Fixed16>&, Setting)>& holds) {
  for (const std::uint32_t seed : seeds) {
    const auto noise = noise_after(seed, draws);
    const auto it = reachable.find(needed_base(noise));
    if (it != reachable.end() && holds(noise, it->second)) {
      return Found{seed, it->second};
    }
  }
  return std::nullopt;
}

class DitherProbeTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    colour_test::lay_out_index([](std::uint16_t n) {
      return std::vector<std::uint8_t>{static_cast<std::uint8_t>(n >> 6)};
    });
  }

  void set_red_levels(const std::vector<std::uint8_t>& levels) {
    buffers_.palette.fill({0, 0, 0});
    for (std::size_t n = 0; n < levels.size(); ++n) {
      buffers_.palette[n] = {levels[n], 0, 0};
    }
  }

  // Draws a w x h gradient at (0, 0) whose corners have the given red
  // levels (green and blue 0) after `seed`.
  static void draw(std::uint32_t seed, int w, int h, std::uint8_t tl, std::uint8_t tr,
                   std::uint8_t bl, std::uint8_t br) {
    toolkit::set_video_mode(1);
    toolkit::seed_random(seed);
    gradient(0, 0, w, h, {tl, 0, 0}, {tr, 0, 0}, {bl, 0, 0}, {br, 0, 0});
  }

  EffectsBuffers buffers_;
};

const auto always = [](const std::vector<Fixed16>&, Setting) { return true; };

// Pixel 0 has base 0 and its noise alone, so its error is exactly what the
// seed makes it; pixel 1 receives 7/16 of it, nothing else.
TEST_F(DitherProbeTest, RightNeighbourGetsSevenSixteenthsOfTheErrorInSixteenths) {
  const struct {
    Fixed16 error;        // of pixel 0
    Fixed16 share;        // that pixel 1 must receive
    std::uint8_t level0;  // red level of colour 0, the colour pixel 0 matches
  } cases[] = {
      {32768, 14336, 0},  // half a level: e = 2048
      {-1, -7, 1},        // e = -1: the shift rounds towards minus infinity
      {15, 0, 0},         // e = 0
  };
  // Pixel 1's base: trunc(red x 65536 / w), the right corner's red over w.
  const Bases reachable = bases(320, [](int red, int w) { return Fixed16{red * level / w}; });
  for (const auto& c : cases) {
    for (const Fixed16 aim : {boundary, boundary - 1}) {
      SCOPED_TRACE(testing::Message() << "error " << c.error << ", aim " << aim);
      set_red_levels({c.level0, 8});
      const auto seeds = seeds_with_noise(0, c.error + c.level0 * level);
      const auto found = find_probe(
          seeds, 4, reachable,
          [&](const std::vector<Fixed16>& noise) { return aim - noise[3] - c.share; }, always);
      ASSERT_TRUE(found);
      draw(found->seed, found->setting.size, 1, 0, found->setting.red, 0, found->setting.red);
      EXPECT_EQ(toolkit::get_pixel(0, 0), 0);
      EXPECT_EQ(toolkit::get_pixel(1, 0), aim == boundary ? 1 : 0);
    }
  }
}

// One pixel wide: the pixel below gets 5/16 and nothing of the shares that
// fall outside the rectangle. Its base is the left edge, trunc(red x 65536 /
// h) for a bottom-left corner `red`.
TEST_F(DitherProbeTest, OnePixelWideRectanglePassesOnlyFiveSixteenthsDown) {
  const Bases reachable = bases(200, [](int red, int h) { return Fixed16{red * level / h}; });
  for (const Fixed16 aim : {boundary, boundary - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8});
    const auto found = find_probe(
        seeds_with_noise(0, 32768), 4, reachable,
        [&](const std::vector<Fixed16>& noise) { return aim - noise[3] - 10240; }, always);
    ASSERT_TRUE(found);
    draw(found->seed, 1, found->setting.size, 0, 0, found->setting.red, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(0, 1), aim == boundary ? 1 : 0);
  }
}

// Two pixels wide. Pixel (0, 0) leaves an error under 16, e = 0; pixel (1, 0)
// an error of exactly half a level. Pixel (0, 1) then gets 3/16 of it, 6144,
// and nothing from (0, 0).
TEST_F(DitherProbeTest, LowerLeftNeighbourGetsThreeSixteenths) {
  const Bases reachable = bases(200, [](int red, int h) { return Fixed16{red * level / h}; });
  for (const Fixed16 aim : {boundary, boundary - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8});
    const auto found = find_probe(
        seeds_with_noise(3, 32768), 7, reachable,
        [&](const std::vector<Fixed16>& noise) { return aim - noise[6] - 6144; },
        [](const std::vector<Fixed16>& noise, Setting) { return noise[0] < 16; });
    ASSERT_TRUE(found);
    draw(found->seed, 2, found->setting.size, 0, 0, found->setting.red, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(0, 1), aim == boundary ? 1 : 0);
  }
}

// Two pixels wide; pixel (0, 0) errs by half a level (or up to 15/65536
// more, which the shift drops: with exactly half a level no setting is
// found), and the noise of (1, 0) and (0, 1) keeps their own errors under 16
// even with the shares they get from it (14336 and 10240). Pixel (1, 1) then
// gets 1/16, 2048. Its base is half the right edge's, trunc(trunc(red x
// 65536 / h) / 2).
TEST_F(DitherProbeTest, LowerRightNeighbourGetsOneSixteenth) {
  const Bases reachable = bases(200, [](int red, int h) { return Fixed16{red * level / h / 2}; });
  std::vector<std::uint32_t> seeds;
  for (Fixed16 error = 32768; error < 32768 + 16; ++error) {
    const auto more = seeds_with_noise(0, error);
    seeds.insert(seeds.end(), more.begin(), more.end());
  }
  for (const Fixed16 aim : {boundary, boundary - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8});
    const auto found = find_probe(
        seeds, 10, reachable,
        [&](const std::vector<Fixed16>& noise) { return aim - noise[9] - 2048; },
        [](const std::vector<Fixed16>& noise, Setting) {
          return noise[3] + 14336 < 16 && noise[6] + 10240 < 16;
        });
    ASSERT_TRUE(found);
    draw(found->seed, 2, found->setting.size, 0, 0, 0, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(1, 1), aim == boundary ? 1 : 0);
  }
}

// A sum of -2 levels is matched as level 0, and what the clamp cut off is
// lost: against colour 0's level 0 the error is 0, so pixel 1 receives
// nothing (diffusing the cut would send it 7 x -8192).
TEST_F(DitherProbeTest, ClampBelowZeroMatchesLevelZeroAndDiffusesNothingOfTheCut) {
  const Bases reachable = bases(320, [](int red, int w) { return Fixed16{red * level / w}; });
  for (const Fixed16 aim : {boundary, boundary - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8, 16, 24, 32, 40, 48, 56});
    const auto found = find_probe(
        seeds_with_noise(0, -2 * level), 4, reachable,
        [&](const std::vector<Fixed16>& noise) { return aim - noise[3]; }, always);
    ASSERT_TRUE(found);
    draw(found->seed, found->setting.size, 1, 0, found->setting.red, 0, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(0, 0), 0);
    EXPECT_EQ(toolkit::get_pixel(1, 0), aim == boundary ? 1 : 0);
  }
}

// The clamp, on pixel 0 alone, whose sum is its corner's level plus a noise
// the seed sets: a sum of exactly 64.0 levels is matched as 63 (colour 7),
// where unclamped it would wrap into bucket 0; a sum below 0 is matched as 0,
// where -1 unclamped would read as 255, in bucket 7.
TEST_F(DitherProbeTest, ClampMatchesSumsOutsideTheLevelsAtTheEnds) {
  const struct {
    std::uint8_t corner;
    Fixed16 noise;
    int expected;
  } cases[] = {
      {63, level, 7},          // exactly 0x400000
      {63, level - 1, 7},      // 0x3FFFFF, no clamp needed
      {63, 3 * level - 1, 7},  // the largest sum the noise reaches
      {0, -1, 0},
      {0, -3 * level, 0},
      {0, 0, 0},
  };
  set_red_levels({0, 8, 16, 24, 32, 40, 48, 56});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.corner} << ", " << c.noise);
    const auto seeds = seeds_with_noise(0, c.noise);
    ASSERT_FALSE(seeds.empty());
    draw(seeds[0], 1, 1, c.corner, c.corner, c.corner, c.corner);
    EXPECT_EQ(toolkit::get_pixel(0, 0), c.expected);
  }
}

// A sum of 64.0 levels or more continues as 0x3FFFFF: against colour 7's
// level 63 the error is 0xFFFF, e = 4095, and pixel 1 gets 7 x 4095 = 28665
// (not 7/16 of the unclamped error, nor (7 x 0xFFFF) >> 4 = 28671). Here the
// boundary is 56 levels, between colours 6 and 7, and the step towards a
// darker right corner is negative: its division truncates towards zero.
TEST_F(DitherProbeTest, ClampedSumContinuesAs0x3FFFFF) {
  const Bases reachable = bases(320, [](int red, int w) -> std::optional<Fixed16> {
    if (red >= 63) {
      return std::nullopt;
    }
    return 63 * level + (red - 63) * level / w;
  });
  const Fixed16 at = 7 * boundary;
  const auto seeds = plain_seeds(200000);
  for (const Fixed16 aim : {at, at - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8, 16, 24, 32, 40, 48, 63});
    const auto found = find_probe(
        seeds, 4, reachable,
        [&](const std::vector<Fixed16>& noise) { return aim - noise[3] - 28665; },
        // Pixel 0's sum, 63 levels plus its noise, reaches 64 (or more).
        [](const std::vector<Fixed16>& noise, Setting) { return noise[0] >= level; });
    ASSERT_TRUE(found);
    draw(found->seed, found->setting.size, 1, 63, found->setting.red, 63, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(0, 0), 7);
    EXPECT_EQ(toolkit::get_pixel(1, 0), aim == at ? 7 : 6);
  }
}

// The per-pixel step is trunc(red x 65536 / w), and pixel 2's base is twice
// that step, added, not trunc(2 x red x 65536 / w), which the probe makes one
// more. Pixels 0 and 1 leave errors under 16 (their noise sees to it), so
// pixel 2 receives nothing.
TEST_F(DitherProbeTest, PixelBasesAdvanceByATruncatedStep) {
  const Bases reachable = bases(320, [](int red, int w) -> std::optional<Fixed16> {
    const Fixed16 step = red * level / w;
    if (2 * red * level / w == 2 * step) {
      return std::nullopt;  // the two readings agree here: no use
    }
    return 2 * step;
  });
  const auto seeds = plain_seeds(200000);
  for (const Fixed16 aim : {boundary, boundary - 1}) {
    SCOPED_TRACE(aim);
    set_red_levels({0, 8});
    const auto found = find_probe(
        seeds, 7, reachable, [&](const std::vector<Fixed16>& noise) { return aim - noise[6]; },
        [](const std::vector<Fixed16>& noise, Setting s) {
          const Fixed16 step = s.red * level / s.size;
          return noise[0] < 16 && step + noise[3] < 16;
        });
    ASSERT_TRUE(found);
    draw(found->seed, found->setting.size, 1, 0, found->setting.red, 0, found->setting.red);
    EXPECT_EQ(toolkit::get_pixel(2, 0), aim == boundary ? 1 : 0);
  }
}

}  // namespace

namespace {

// Black on the left, (62, 62, 62) on the right, 128 wide: each pixel moves
// 0.484375 levels, and the last column's base is 61.515625 levels, not 62.
// A falling step truncates toward zero, not down.
TEST(GradientStep, TruncatesTowardZeroAndStopsShortOfTheFarCorner) {
  const effects::Fixed16 step = effects::fixed16_step(0, 62 * 0x10000, 128);
  EXPECT_EQ(step, 0x7C00);
  EXPECT_EQ(127 * step, 0x3D8400);  // 61.515625 * 65536
  EXPECT_EQ(effects::fixed16_step(0x10000, 0, 3), -21845);
  EXPECT_EQ(effects::fixed16_step(5 * 0x10000, 0, 64), -0x1400);
}

}  // namespace
