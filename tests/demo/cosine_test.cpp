#include "demo/cosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "demo/frame_params.h"

namespace {

using demo::correctly_rounded_cos;

// Values worked out to 80 digits by a decimal series, then rounded once;
// the last four are arguments where glibc's cos is one unit off.
TEST(CorrectlyRoundedCos, EqualsTheValueRoundedOnce) {
  const struct {
    double x;
    double cosine;
  } cases[] = {
      {0.0, 1.0},
      {0x1p-1, 0x1.c1528065b7d5p-1},
      {0x1p+0, 0x1.14a280fb5068cp-1},
      {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},  // the double nearest pi/2
      {0x1.921fb54442d18p+1, -1.0},                   // the double nearest pi
      {0x1.fc56bce9e189bp+17, 0x1.d8c2a17eeabf9p-2},
      {0x1.298d52edf8c9fp+17, -0x1.65800b96f0fcbp-3},
      {0x1.d1058d2d88052p+17, -0x1.6c2c439b6617fp-1},
      {0x1.07b9bd648dd72p+16, 0x1.38be7e95fbfa7p-1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(correctly_rounded_cos(c.x), c.cosine) << std::hexfloat << c.x;
    EXPECT_EQ(correctly_rounded_cos(-c.x), c.cosine) << std::hexfloat << -c.x;
  }
}

// Over a sweep of the clock's arguments it never strays from the C
// library's cosine by more than one unit in the last place.
TEST(CorrectlyRoundedCos, WithinOneUnitOfTheLibraryEverywhere) {
  for (double x = 0.0; x < 400000.0; x += 0.7318) {
    const double ours = correctly_rounded_cos(x);
    const double theirs = std::cos(x);
    ASSERT_TRUE(ours == theirs || ours == std::nextafter(theirs, 2.0) ||
                ours == std::nextafter(theirs, -2.0))
        << std::hexfloat << x;
  }
}

float clock_of(std::uint32_t bits) {
  float t = 0;
  std::memcpy(&t, &bits, sizeof t);
  return t;
}

double ulp_up(double x) {
  return std::nextafter(std::cos(x), 2.0);
}
double ulp_down(double x) {
  return std::nextafter(std::cos(x), -2.0);
}
double two_ulp_up(double x) {
  return std::nextafter(ulp_up(x), 2.0);
}
double two_ulp_down(double x) {
  return std::nextafter(ulp_down(x), -2.0);
}
double fcos_up(double x) {
  return std::cos(x) + 2e-14;
}
double fcos_down(double x) {
  return std::cos(x) - 2e-14;
}

bool same(const demo::FrameParams& a, const demo::FrameParams& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Clocks the demonstration can reach where, without the guard, a cosine one
// or two units off would change a parameter (found by walking every
// reachable clock with tools/frame_clock_margin). With the guard, cosines
// off by a unit or two, or by as much as the 387's fcos errs, give the same
// parameters as the correctly rounded cosine, and the parameter named keeps
// the value the C library's cosine gives.
TEST(FrameParams, ClocksOnATruncationEdgeDoNotDependOnTheCosine) {
  using P = demo::FrameParams;
  const struct {
    std::uint32_t clock_bits;
    const char* field;
    int (*value_of)(const P&);
    int value;
  } cases[] = {
      // t = 166.50441: the cosine is one unit above -1
      {0x43268121, "top_left.red", [](const P& p) { return int{p.top_left.red}; }, 62},
      {0x43527c99, "bottom_right.red", [](const P& p) { return int{p.bottom_right.red}; }, 61},
      // t = 279.601746: the cosine rounds to -1
      {0x438bcd06, "bottom_left.red", [](const P& p) { return int{p.bottom_left.red}; }, 62},
      // t = 709.999939: the cosine rounds to 1
      {0x44317fff, "blur_y", [](const P& p) { return int{p.blur_y}; }, 1},
      {0x466cbf9b, "band_high", [](const P& p) { return int{p.band_high}; }, 114},
      {0x47405c77, "band_high", [](const P& p) { return int{p.band_high}; }, 113},
      {0x4a3ed41c, "top_right.red", [](const P& p) { return int{p.top_right.red}; }, 62},
  };
  for (const auto& c : cases) {
    const float t = clock_of(c.clock_bits);
    SCOPED_TRACE(c.field);
    SCOPED_TRACE(t);
    const P exact = demo::compute_frame_params_with(t, correctly_rounded_cos);
    EXPECT_TRUE(same(demo::compute_frame_params(t), exact));
    for (const demo::Cosine cosine :
         {ulp_up, ulp_down, two_ulp_up, two_ulp_down, fcos_up, fcos_down}) {
      EXPECT_TRUE(same(demo::compute_frame_params_with(t, cosine), exact));
    }
    EXPECT_EQ(c.value_of(demo::compute_frame_params(t)), c.value);
  }
}

// The same over a sweep of ordinary clocks: the guard changes nothing there.
TEST(FrameParams, SweepIsTheSameUnderCosinesOneUnitOff) {
  for (float t = 0.0F; t < 16777216.0F; t = t * 1.0001F + 0.37F) {
    const demo::FrameParams p = demo::compute_frame_params(t);
    ASSERT_TRUE(same(demo::compute_frame_params_with(t, ulp_up), p)) << t;
    ASSERT_TRUE(same(demo::compute_frame_params_with(t, ulp_down), p)) << t;
  }
}

}  // namespace
