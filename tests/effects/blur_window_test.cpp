#include "effects/blur_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "pc/pc.h"
#include "pc/virtual/machine.h"
#include "tests/colour/colour_fixtures.h"
#include "tests/effects/effects_buffers.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace {

using colour_test::entry_holding;
using effects_test::EffectsBuffers;

void blur(int x0, int y0, int x1, int y1, int dest_x, int dest_y) {
  effects::blur_window(static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
                       static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1),
                       static_cast<std::uint16_t>(dest_x), static_cast<std::uint16_t>(dest_y));
}

void fill(int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      toolkit::put_pixel(x, y, colour);
    }
  }
}

std::vector<std::uint8_t> whole_video_memory() {
  const auto memory = pc::video_memory();
  return {memory.begin(), memory.end()};
}

enum class Channel { red, green, blue };

// Most tests use a one-channel palette: colour k holds level k in one
// channel (0 in the others) for k = 0..63, and the exact-colour index. A
// scene drawn in those colours only asks for levels of that channel, and
// nearest_colour_bucketed returns colour k for level k: every output pixel
// shows exactly the level that was asked for.
class BlurWindowTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    use_channel(Channel::red);
  }

  void use_channel(Channel channel) {
    buffers_.palette.fill({0, 0, 0});
    for (std::uint8_t k = 0; k < 64; ++k) {
      Rgb6& e = buffers_.palette[k];
      e = {0, 0, 0};
      (channel == Channel::red ? e.red : channel == Channel::green ? e.green : e.blue) = k;
    }
    colour_test::index_exact_colours(buffers_.palette.data());
  }

  EffectsBuffers buffers_;
};

// One pixel of level 63 among 0s gives 252 >> 4 = 15 where it is the centre,
// 126 >> 4 = 7 where it is an edge neighbour, 63 >> 4 = 3 where a corner, and
// nothing two pixels away: the same in each channel.
TEST_F(BlurWindowTest, SinglePixelWeights) {
  const int expected[5][5] = {
      {0, 0, 0, 0, 0}, {0, 3, 7, 3, 0}, {0, 7, 15, 7, 0}, {0, 3, 7, 3, 0}, {0, 0, 0, 0, 0},
  };
  for (const Channel channel : {Channel::red, Channel::green, Channel::blue}) {
    SCOPED_TRACE(static_cast<int>(channel));
    toolkit::set_video_mode(1);
    use_channel(channel);
    toolkit::put_pixel(50, 50, 63);
    blur(48, 48, 53, 53, 200, 100);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(toolkit::get_pixel(200 + x, 100 + y), expected[y][x]) << x << ", " << y;
      }
    }
  }
}

// A scene of scattered levels: every output is the kernel's sum over its own
// source pixel's 3 x 3 neighbourhood, however the window slides along a row
// and starts again on the next.
TEST_F(BlurWindowTest, EveryOutputIsItsOwnNeighbourhoodsSum) {
  std::uint32_t noise = 12345;
  for (int y = 29; y < 37; ++y) {
    for (int x = 19; x < 31; ++x) {
      noise = noise * 1103515245U + 12345U;
      toolkit::put_pixel(x, y, static_cast<int>((noise >> 16) % 64));
    }
  }
  const auto at = [](int x, int y) { return toolkit::get_pixel(x, y); };
  int expected[6][10];
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      const int cx = 20 + x;
      const int cy = 30 + y;
      const int sum =
          4 * at(cx, cy) + 2 * (at(cx, cy - 1) + at(cx - 1, cy) + at(cx + 1, cy) + at(cx, cy + 1)) +
          at(cx - 1, cy - 1) + at(cx + 1, cy - 1) + at(cx - 1, cy + 1) + at(cx + 1, cy + 1);
      expected[y][x] = sum >> 4;
    }
  }
  blur(20, 30, 30, 36, 200, 100);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(toolkit::get_pixel(200 + x, 100 + y), expected[y][x]) << x << ", " << y;
    }
  }
}

// Nine pixels of one colour ask for exactly that colour's levels: with the
// program's palette and an index that holds every colour exactly, the answer
// is the first entry of the same colour, for every colour.
TEST_F(BlurWindowTest, UniformNeighbourhoodAsksForTheColoursOwnLevels) {
  buffers_.palette = colour_test::sorted_base_palette();
  colour_test::index_exact_colours(buffers_.palette.data());
  for (int c = 0; c < 256; ++c) {
    fill(10, 10, 13, 13, c);
    blur(11, 11, 12, 12, 100, 100);
    ASSERT_EQ(toolkit::get_pixel(100, 100),
              entry_holding(buffers_.palette.data(), buffers_.palette[static_cast<unsigned>(c)]))
        << "colour " << c;
  }
}

// A 4 x 4 source whose one-pixel ring is level 32 and whose inside is 0,
// framed by level 63 just outside the ring. The ring weighs 7/16 at the
// output's corners (224 >> 4 = 14), 4/16 along its edges (8), nothing
// inside; a read of the frame would raise some output.
TEST_F(BlurWindowTest, ReadsTheRingAndNothingOutsideIt) {
  fill(18, 28, 26, 36, 63);  // the frame, x 18 and 25, y 28 and 35
  fill(19, 29, 25, 35, 32);  // the ring, x 19..24, y 29..34
  fill(20, 30, 24, 34, 0);   // the source, x 20..23, y 30..33
  blur(20, 30, 24, 34, 200, 100);
  const int expected[4][4] = {{14, 8, 8, 14}, {8, 0, 0, 8}, {8, 0, 0, 8}, {14, 8, 8, 14}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(toolkit::get_pixel(200 + x, 100 + y), expected[y][x]) << x << ", " << y;
    }
  }
}

// With no rows nothing happens at all: with no palette and no index, a single
// palette read or colour match would fault. (That get_pixel is not called
// is not visible.) With rows but no columns each row's first window is read
// and nothing is written.
TEST_F(BlurWindowTest, EmptyRectanglesWriteNothing) {
  fill(0, 0, 320, 200, 21);
  const auto before = whole_video_memory();
  {
    effects::Palette = nullptr;
    colour::BucketList = nullptr;
    colour::BucketEnds = nullptr;
    blur(10, 20, 30, 20, 100, 100);  // y1 = y0
    blur(10, 30, 30, 20, 100, 100);  // y1 < y0
    effects::Palette = buffers_.palette.data();
    colour_test::IndexBuffers index;
    colour_test::index_exact_colours(buffers_.palette.data());
    blur(10, 20, 10, 30, 100, 100);  // x1 = x0
    blur(30, 20, 10, 30, 100, 100);  // x1 < x0
  }
  EXPECT_EQ(whole_video_memory(), before);
}

// Each output pixel is written before the next reads. One row, x 10..12,
// drawn two columns to the right: the write at x + 2 lands just before the
// window reads column x + 2. Row 10 holds 0 0 32 63 63 from x = 9 (rows 9
// and 11 are 0), so:
//   x = 10: 2 (0 + 32) = 64 -> 4, written at 12, then column 12 is read: 4;
//   x = 11: 4 x 32 + 2 (0 + 4) = 136 -> 8, written at 13 and read back;
//   x = 12: 4 x 4 + 2 (32 + 8) = 96 -> 6, written at 14.
// Reading everything first would give 4, 15, 27.
TEST_F(BlurWindowTest, OverlapFollowsTheOrderOfReadsAndWrites) {
  toolkit::put_pixel(11, 10, 32);
  toolkit::put_pixel(12, 10, 63);
  toolkit::put_pixel(13, 10, 63);
  blur(10, 10, 13, 11, 12, 10);
  const int expected_row[] = {0, 0, 32, 4, 8, 6, 0};
  for (int x = 9; x < 16; ++x) {
    EXPECT_EQ(toolkit::get_pixel(x, 10), expected_row[x - 9]) << x;
  }
}

// Two rows of one column, drawn one row down: the second row's window has the
// first row's output as its centre. Column 10 holds 0 48 0 16 from y = 9:
//   y = 10: 4 x 48 = 192 -> 12, written at (10, 11);
//   y = 11: 4 x 12 + 2 (48 + 16) = 176 -> 11, written at (10, 12).
// Reading everything first would give 12, 8.
TEST_F(BlurWindowTest, OverlapOfRowsSeesTheRowAboveAsWritten) {
  toolkit::put_pixel(10, 10, 48);
  toolkit::put_pixel(10, 12, 16);
  blur(10, 10, 11, 12, 10, 11);
  EXPECT_EQ(toolkit::get_pixel(10, 10), 48);
  EXPECT_EQ(toolkit::get_pixel(10, 11), 12);
  EXPECT_EQ(toolkit::get_pixel(10, 12), 11);
}

// Beyond the contract, as its header promises: reads off the page give
// colour 0 (level 0 here) and writes off it are dropped, neither wrapping to
// the next row nor reaching the video memory past the page.
TEST_F(BlurWindowTest, OffThePageReadsGiveZeroAndWritesAreDropped) {
  fill(0, 0, 320, 200, 40);
  // The right edge: column 320 is off the page. Four level-40 neighbours
  // and the centre make 480 -> 30 at x = 319.
  blur(318, 100, 320, 101, 10, 150);
  EXPECT_EQ(toolkit::get_pixel(10, 150), 40);
  EXPECT_EQ(toolkit::get_pixel(11, 150), 30);
  // The top edge, row -1: the same 30 along it.
  blur(100, 0, 103, 1, 10, 160);
  for (int x = 10; x < 13; ++x) {
    EXPECT_EQ(toolkit::get_pixel(x, 160), 30) << x;
  }

  // A destination hanging over the right and the bottom edges: of the 4 x 3
  // outputs (all level 8) only the 2 x 2 on the page are written.
  fill(40, 40, 60, 60, 8);
  const auto before = whole_video_memory();
  blur(50, 50, 54, 53, 318, 198);
  auto expected = before;
  for (const int y : {198, 199}) {
    for (const int x : {318, 319}) {
      expected[static_cast<std::size_t>(y * 320 + x)] = 8;
    }
  }
  EXPECT_EQ(whole_video_memory(), expected);
}

// A rectangle of any size costs no more than its outputs on the page, which
// are exactly those of the whole loop: the largest rectangle, blurred in
// place, gives the picture of the page-sized one.
TEST_F(BlurWindowTest, ARectangleLargerThanThePageGivesThePageSizedOnesPicture) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      toolkit::put_pixel(x, y, (x * 7 + y * 13) % 64);
    }
  }
  const auto scene = whole_video_memory();
  blur(0, 0, 320, 200, 0, 0);
  const auto page_sized = whole_video_memory();
  std::copy(scene.begin(), scene.end(), pc::video_memory().begin());
  blur(0, 0, 0xFFFF, 0xFFFF, 0, 0);
  EXPECT_EQ(whole_video_memory(), page_sized);
  EXPECT_NE(page_sized, scene);

  // Wholly right of or below the page: nothing at all.
  blur(0, 0, 0xFFFF, 0xFFFF, 320, 0);
  blur(0, 0, 0xFFFF, 0xFFFF, 0, 200);
  EXPECT_EQ(whole_video_memory(), page_sized);
}

}  // namespace
