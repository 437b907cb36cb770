#include "colour/hsl.h"

#include <gtest/gtest.h>

#include "toolkit/rgb6.h"

using toolkit::Rgb6;

namespace {

struct Hsl {
  float hue;
  float lightness;
  float saturation;
};

Hsl hsl_of(Rgb6 c) {
  Hsl out{-1.0F, -1.0F, -1.0F};
  colour::rgb_to_hsl(c.red, c.green, c.blue, out.hue, out.lightness, out.saturation);
  return out;
}

int compare(Rgb6 a, Rgb6 b) {
  return colour::compare_hsl(&a, &b);
}

// Exact single-precision values: the palette order depends on every bit, so
// a formula evaluated in another order or precision must show up here.
TEST(RgbToHsl, WorkedValuesAreExact) {
  const struct {
    Rgb6 colour;
    Hsl expected;
  } cases[] = {
      {{63, 0, 0}, {0.0F, 0.4921875F, 0.969230771F}},
      {{63, 63, 0}, {60.0F, 0.4921875F, 0.969230771F}},
      {{0, 63, 63}, {180.0F, 0.4921875F, 0.969230771F}},
      {{63, 0, 63}, {300.0F, 0.4921875F, 0.969230771F}},
      {{32, 32, 32}, {0.0F, 0.5F, 0.0F}},
      {{0, 0, 0}, {0.0F, 0.0F, 0.0F}},
      {{63, 63, 63}, {0.0F, 0.984375F, 0.0F}},
      // Below half lightness the ratio is of the unshifted components: 30, not 0.
      {{40, 20, 20}, {30.0F, 0.46875F, 0.294117659F}},
      // Above half lightness the working components 0.94117647 and 0.05882353.
      {{63, 48, 48}, {3.75F, 0.8671875F, 0.882352948F}},
      {{24, 40, 56}, {204.0F, 0.625F, 0.666666687F}},
      {{8, 0, 0}, {0.0F, 0.0625F, 0.0666666701F}},
      {{0, 8, 0}, {120.0F, 0.0625F, 0.0666666701F}},
      {{63, 6, 0}, {5.7142859F, 0.4921875F, 0.969230771F}},
      {{63, 12, 0}, {11.4285717F, 0.4921875F, 0.969230771F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << int{c.colour.red} << ", " << int{c.colour.green}
                                    << ", " << int{c.colour.blue} << ")");
    const Hsl got = hsl_of(c.colour);
    EXPECT_EQ(got.hue, c.expected.hue);
    EXPECT_EQ(got.lightness, c.expected.lightness);
    EXPECT_EQ(got.saturation, c.expected.saturation);
  }
}

// Every 6-bit colour stays in the documented ranges, so no division by zero
// or negative hue slips through for some corner of the cube.
TEST(RgbToHsl, EveryColourOfTheCubeIsInRange) {
  int failures = 0;
  for (int r = 0; r < 64; ++r) {
    for (int g = 0; g < 64; ++g) {
      for (int b = 0; b < 64; ++b) {
        const Hsl h = hsl_of({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b)});
        const bool ok = h.hue >= 0.0F && h.hue < 360.0F && h.lightness >= 0.0F &&
                        h.lightness <= 0.984375F && h.saturation >= 0.0F && h.saturation < 1.0F;
        if (!ok && ++failures <= 5) {
          ADD_FAILURE() << "(" << r << ", " << g << ", " << b << ") gives " << h.hue << ", "
                        << h.lightness << ", " << h.saturation;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(CompareHsl, OrdersByHueThenSaturationThenLightness) {
  const struct {
    Rgb6 a;
    Rgb6 b;
    int expected;
  } cases[] = {
      // Equal hues (0); the grey's saturation is lower by more than 0.1.
      {{63, 0, 0}, {32, 32, 32}, 1},
      {{32, 32, 32}, {63, 0, 0}, -1},
      // Hue 240 against 120.
      {{0, 0, 63}, {0, 63, 0}, 1},
      // Saturations within 0.1 count as equal: lightness decides, so the grey
      // sorts after the less light but more saturated red.
      {{8, 8, 8}, {8, 0, 0}, 1},
      {{0, 0, 8}, {0, 0, 16}, -1},
      // Hues 9.52 and 10.48 degrees from pure red: the first within the
      // tolerance (equal saturation and lightness), the second not.
      {{63, 0, 0}, {63, 10, 0}, 0},
      {{63, 0, 0}, {63, 11, 0}, -1},
      // Saturations exactly 0.1 apart in single precision (0.100000001) are
      // more than 0.1 in double precision apart: saturation decides, not
      // the lower lightness.
      {{0, 15, 23}, {17, 18, 27}, 1},
      // Greys differ only in lightness.
      {{8, 8, 8}, {16, 16, 16}, -1},
      {{16, 16, 16}, {16, 16, 16}, 0},
      // The two blacks of the base palette.
      {{0, 0, 0}, {0, 0, 0}, 0},
      // Hue is not circular: 352.4 degrees is far from 7.6 degrees.
      {{63, 0, 8}, {63, 8, 0}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected)
        << "(" << int{c.a.red} << ", " << int{c.a.green} << ", " << int{c.a.blue} << ") against ("
        << int{c.b.red} << ", " << int{c.b.green} << ", " << int{c.b.blue} << ")";
  }
}

// Hues 0, 5.71 and 11.43 degrees with equal lightness and saturation: each is
// "equal" to its neighbour, yet the ends are ordered. This is why the palette
// sort needs a sort that tolerates a non-transitive equality.
TEST(CompareHsl, HueToleranceIsNotTransitive) {
  const Rgb6 a{63, 0, 0};
  const Rgb6 b{63, 6, 0};
  const Rgb6 c{63, 12, 0};
  EXPECT_EQ(compare(a, b), 0);
  EXPECT_EQ(compare(b, c), 0);
  EXPECT_EQ(compare(a, c), -1);
  EXPECT_EQ(compare(c, a), 1);
}

}  // namespace
