#include "demo/frame_params.h"

#include <gtest/gtest.h>

#include <cmath>

using toolkit::Rgb6;

namespace {

using demo::compute_frame_params;
using demo::FrameParams;

struct Expected {
  float clock;
  Rgb6 top_left, top_right, bottom_left, bottom_right;
  int band_low, band_high, blur_x, blur_y;
};

void expect_rgb(const Rgb6& actual, const Rgb6& expected, const char* corner) {
  EXPECT_EQ(actual.red, expected.red) << corner;
  EXPECT_EQ(actual.green, expected.green) << corner;
  EXPECT_EQ(actual.blue, expected.blue) << corner;
}

// Worked out by hand from the formulas (double cosines, truncation), not by
// this code.
TEST(FrameParams, ValuesWorkedOutFromTheFormulas) {
  const Expected cases[] = {
      {0.0F, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 14, 14, 1, 1},
      {1000.0F, {0, 40, 17}, {29, 4, 54}, {23, 41, 50}, {52, 0, 54}, 24, 64, 172, 124},
      {12345.5F, {3, 41, 4}, {45, 45, 23}, {3, 41, 32}, {45, 9, 20}, 71, 105, 24, 119},
      {65536.0F, {21, 59, 8}, {5, 46, 0}, {20, 24, 61}, {44, 0, 3}, 95, 100, 4, 90},
      {16777216.0F, {41, 10, 28}, {9, 20, 55}, {0, 28, 56}, {54, 39, 35}, 88, 103, 45, 18},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.clock);
    const FrameParams p = compute_frame_params(e.clock);
    expect_rgb(p.top_left, e.top_left, "top_left");
    expect_rgb(p.top_right, e.top_right, "top_right");
    expect_rgb(p.bottom_left, e.bottom_left, "bottom_left");
    expect_rgb(p.bottom_right, e.bottom_right, "bottom_right");
    EXPECT_EQ(p.band_low, e.band_low);
    EXPECT_EQ(p.band_high, e.band_high);
    EXPECT_EQ(p.blur_x, e.blur_x);
    EXPECT_EQ(p.blur_y, e.blur_y);
  }
}

// Over the whole range the clock starts in, every parameter stays where its
// users need it: levels 0..62, ordered band limits within 14..114, and a blur
// square whose one-pixel ring stays on the screen.
TEST(FrameParams, StayWithinTheirRanges) {
  for (float t = 0.0F; t <= 65536.0F; t += 3.0F) {
    const FrameParams p = compute_frame_params(t);
    for (const Rgb6& c : {p.top_left, p.top_right, p.bottom_left, p.bottom_right}) {
      ASSERT_LE(c.red, 62) << t;
      ASSERT_LE(c.green, 62) << t;
      ASSERT_LE(c.blue, 62) << t;
    }
    ASSERT_LE(p.band_low, p.band_high) << t;
    ASSERT_GE(p.band_low, 14) << t;
    ASSERT_LE(p.band_high, 114) << t;
    ASSERT_GE(p.blur_x, 1) << t;
    ASSERT_LE(p.blur_x + 64, 319) << t;
    ASSERT_GE(p.blur_y, 1) << t;
    ASSERT_LE(p.blur_y + 64, 199) << t;
  }
}

// A level is 0 whenever its cosine exceeds 30/31: near t = 0 every level of
// divisor k stays 0 while t / k < acos(30/31).
TEST(FrameParams, LevelIsZeroWhileTheCosineExceedsThirtyThirtyFirsts) {
  const double edge = std::acos(30.0 / 31.0);
  const auto t_zero = static_cast<float>(43.0 * edge * 0.999);  // 43 is the smallest divisor
  const FrameParams p = compute_frame_params(t_zero);
  EXPECT_EQ(p.top_left.green, 0);  // divisor 43
  const auto t_one = static_cast<float>(43.0 * edge * 1.01);
  EXPECT_EQ(compute_frame_params(t_one).top_left.green, 1);
}

}  // namespace
