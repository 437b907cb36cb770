// The gradient's exact colours and first noise against worked values and
// the program's own generator, over a stand-in index in which every colour
// matches colour 0 (black).
#include "inspect/gradient_replay.h"

#include <gtest/gtest.h>

#include <array>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/random.h"

using toolkit::Rgb6;

namespace {

class GradientReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t n = 0; n < colour::bucket_count; ++n) {
      ends_[n] = static_cast<std::uint16_t>(n + 1);
    }
    effects::Palette = palette_.data();
    colour::BucketList = list_.data();
    colour::BucketEnds = ends_.data();
  }
  void TearDown() override {
    effects::Palette = nullptr;
    colour::BucketList = nullptr;
    colour::BucketEnds = nullptr;
  }

  std::array<Rgb6, 256> palette_{};
  std::array<std::uint8_t, colour::bucket_list_capacity> list_{};
  std::array<std::uint16_t, colour::bucket_count> ends_{};
};

demo::FrameParams corners(Rgb6 left, Rgb6 right) {
  demo::FrameParams p{};
  p.top_left = p.bottom_left = left;
  p.top_right = p.bottom_right = right;
  return p;
}

TEST_F(GradientReplayTest, ExactColoursFollowTheFixedPointSteps) {
  static inspect::GradientReplay g;
  inspect::replay_gradient(corners({0, 0, 0}, {62, 62, 62}), 1, g);
  // 62 levels over 128 columns: 0x7C00 a column; the last column stops at
  // 61.515625 levels, short of 62.
  EXPECT_EQ(g.exact[1][0], 0x7C00);
  EXPECT_EQ(g.exact[127][1], 0x3D8400);
  EXPECT_EQ(g.exact[63 * 128 + 127][2], 0x3D8400);  // no change down the rows
  for (std::size_t i = 0; i < inspect::gradient_pixels; ++i) {
    ASSERT_EQ(g.colour[i], 0);
  }
}

TEST_F(GradientReplayTest, FirstPixelCarriesTheProgramsFirstNoise) {
  static inspect::GradientReplay g;
  constexpr std::uint32_t start = 0x12345678;
  inspect::replay_gradient(corners({31, 31, 31}, {31, 31, 31}), start, g);
  toolkit::seed_random(start);
  for (std::size_t k = 0; k < 3; ++k) {
    const auto noise = static_cast<std::int32_t>(toolkit::rand_below(0x60000)) - 0x30000;
    EXPECT_EQ(g.carried[0][k], noise) << "component " << k;
    EXPECT_EQ(g.exact[0][k], 31 << 16);
  }
  // 8192 pixels of three draws each, and not one more.
  for (int i = 3; i < 3 * 8192; ++i) {
    toolkit::rand_below(0x60000);
  }
  EXPECT_EQ(g.end_state, toolkit::random_state());
}

}  // namespace
