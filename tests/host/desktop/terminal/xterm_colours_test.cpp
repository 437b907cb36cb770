#include "host/desktop/terminal/xterm_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// xterm's entries 16..255 as its own palette defines them.
std::vector<std::uint32_t> xterm_palette() {
  std::vector<std::uint32_t> palette(256, 0);
  const int levels[] = {0, 95, 135, 175, 215, 255};
  for (int i = 0; i < 216; ++i) {
    palette[static_cast<std::size_t>(16 + i)] =
        static_cast<std::uint32_t>(levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6]);
  }
  for (int k = 0; k < 24; ++k) {
    const auto v = static_cast<std::uint32_t>(8 + 10 * k);
    palette[static_cast<std::size_t>(232 + k)] = v << 16 | v << 8 | v;
  }
  return palette;
}

int distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (const int shift : {16, 8, 0}) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

TEST(XtermColours, WorkedValues) {
  EXPECT_EQ(host::nearest_xterm_colour(0x000000), 16);
  EXPECT_EQ(host::nearest_xterm_colour(0xFFFFFF), 231);
  EXPECT_EQ(host::nearest_xterm_colour(0xFF0000), 196);
  EXPECT_EQ(host::nearest_xterm_colour(0x5F5F5F), 59);   // 95 is a level of the cube
  EXPECT_EQ(host::nearest_xterm_colour(0x808080), 244);  // 128 is grey 232 + 12
  EXPECT_EQ(host::nearest_xterm_colour(0x730000), 52);   // 115: halfway from 95 to 135, the lower
  EXPECT_EQ(host::nearest_xterm_colour(0x0D0D0D), 232);  // 13: grey 8 beats black
}

// Against a search of the whole palette (the lowest of equals), over a
// lattice of colours that crosses every boundary.
TEST(XtermColours, AgreesWithASearchOfThePalette) {
  const std::vector<std::uint32_t> palette = xterm_palette();
  for (std::uint32_t r = 0; r < 256; r += 5) {
    for (std::uint32_t g = 0; g < 256; g += 3) {
      for (std::uint32_t b = 0; b < 256; b += 2) {
        const std::uint32_t rgb = r << 16 | g << 8 | b;
        int best = 16;
        for (int i = 17; i < 256; ++i) {
          if (distance(rgb, palette[static_cast<std::size_t>(i)]) <
              distance(rgb, palette[static_cast<std::size_t>(best)])) {
            best = i;
          }
        }
        ASSERT_EQ(host::nearest_xterm_colour(rgb), best) << std::hex << rgb;
      }
    }
  }
}

}  // namespace
