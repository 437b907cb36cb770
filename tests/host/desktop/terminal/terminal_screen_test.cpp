// The picture as character cells: what the terminal shows after the bytes
// of a frame, and how few bytes a frame takes.
#include "host/desktop/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/desktop/terminal/xterm_colours.h"
#include "tests/support/terminal_grid.h"

namespace {

using test_support::CellColour;
using test_support::TerminalGrid;

constexpr std::string_view glyph = "\xe2\x96\x80";

struct Picture {
  std::array<std::uint8_t, host::screen_pixels> pixels{};
  std::array<std::uint8_t, 768> dac{};

  void set_dac(std::size_t entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    dac[3 * entry] = r;
    dac[3 * entry + 1] = g;
    dac[3 * entry + 2] = b;
  }
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * 320 + x)]; }
  [[nodiscard]] std::uint8_t get(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * 320 + x)];
  }
  // The entry's colour as the PNG's palette has it: (v << 2) | (v >> 4).
  [[nodiscard]] std::uint32_t rgb(std::uint8_t entry) const {
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
      const unsigned v = dac[3 * entry + static_cast<std::size_t>(i)];
      value = value << 8 | (v << 2 | v >> 4);
    }
    return value;
  }
};

// Every entry its own colour, every pixel a different mix of x and y.
Picture busy_picture() {
  Picture p;
  for (std::size_t i = 0; i < 256; ++i) {
    p.set_dac(i, static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7) % 64),
              static_cast<std::uint8_t>(63 - i % 64));
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      p.at(x, y) = static_cast<std::uint8_t>(x * 3 + y * 11 + (x * y) % 7);
    }
  }
  return p;
}

std::string_view frame_of(host::TerminalScreen& screen, const Picture& p) {
  return screen.frame(host::ScreenPixels(p.pixels), p.dac);
}

TEST(TerminalLayout, FullSizeFromThreeHundredTwentyByOneHundredElseHalfElseNothing) {
  const struct {
    host::TerminalSize size;
    host::TerminalLayout layout;
  } cases[] = {
      {{320, 100}, {320, 100, 0, 0}},  {{330, 110}, {320, 100, 5, 5}},
      {{331, 101}, {320, 100, 5, 0}},  {{319, 200}, {160, 50, 79, 75}},
      {{400, 99}, {160, 50, 120, 24}}, {{160, 50}, {160, 50, 0, 0}},
      {{159, 50}, {0, 0, 0, 0}},       {{200, 49}, {0, 0, 0, 0}},
      {{0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    const host::TerminalLayout layout = host::layout_for(c.size);
    EXPECT_EQ(layout.columns, c.layout.columns);
    EXPECT_EQ(layout.rows, c.layout.rows);
    EXPECT_EQ(layout.left, c.layout.left);
    EXPECT_EQ(layout.top, c.layout.top);
  }
}

// --terminal=half: never the full size, even where it fits.
TEST(TerminalLayout, HalfOnlyTakesTheHalfSizeWhereTheFullOneFits) {
  const struct {
    host::TerminalSize size;
    host::TerminalLayout layout;
  } cases[] = {
      {{330, 110}, {160, 50, 85, 30}}, {{160, 50}, {160, 50, 0, 0}}, {{159, 50}, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    const host::TerminalLayout layout = host::layout_for(c.size, true);
    EXPECT_EQ(layout.columns, c.layout.columns);
    EXPECT_EQ(layout.rows, c.layout.rows);
    EXPECT_EQ(layout.left, c.layout.left);
    EXPECT_EQ(layout.top, c.layout.top);
  }
}

// At full size every cell is two pixels: the upper one the half block's
// colour, the lower one the background, each exactly the widened DAC.
TEST(TerminalScreen, FullSizeCellsAreThePixelPairsInExactColour) {
  const Picture p = busy_picture();
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({330, 110});
  TerminalGrid grid(330, 110);
  grid.apply(frame_of(screen, p));
  for (int row = 0; row < 100; ++row) {
    for (int column = 0; column < 320; ++column) {
      const auto& cell = grid.at(column + 5, row + 5);
      ASSERT_EQ(cell.text, glyph) << column << ", " << row;
      ASSERT_EQ(cell.foreground, CellColour::rgb(p.rgb(p.get(column, 2 * row))))
          << column << ", " << row;
      ASSERT_EQ(cell.background, CellColour::rgb(p.rgb(p.get(column, 2 * row + 1))))
          << column << ", " << row;
    }
  }
  // The margin is left alone.
  EXPECT_EQ(grid.row_text(4), std::string(330, ' '));
  EXPECT_EQ(grid.at(4, 5).text, " ");
  EXPECT_EQ(grid.at(325, 104).text, " ");
}

// Half size: each cell pixel is the mean of 2 x 2, component by component,
// and a mean halfway between two levels goes up: 65, 65, 0, 0 is 32.5 and
// shows as 33.
TEST(TerminalScreen, HalfSizeAveragesTwoByTwoRoundingHalvesUp) {
  Picture p;
  p.set_dac(1, 16, 63, 1);  // widened: 65, 255, 4
  p.set_dac(2, 0, 2, 3);    // 0, 8, 12
  // The first cell's upper pixel: two of entry 1 and two of entry 2.
  p.at(0, 0) = 1;
  p.at(1, 0) = 2;
  p.at(0, 1) = 2;
  p.at(1, 1) = 1;
  // Its lower pixel: three of entry 2, one of entry 1.
  p.at(0, 2) = 2;
  p.at(1, 2) = 2;
  p.at(0, 3) = 2;
  p.at(1, 3) = 1;
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({200, 60});
  TerminalGrid grid(200, 60);
  grid.apply(frame_of(screen, p));
  const auto& cell = grid.at(20, 5);
  EXPECT_EQ(cell.text, glyph);
  // (65 + 0 + 0 + 65 + 2) / 4 = 33, (255 + 8 + 8 + 255 + 2) / 4 = 132, (4 + 12 + 12 + 4 + 2) / 4 =
  // 8
  EXPECT_EQ(cell.foreground, CellColour::rgb(33U << 16 | 132U << 8 | 8U));
  // (0 + 0 + 0 + 65 + 2) / 4 = 16 (16.25), (8 * 3 + 255 + 2) / 4 = 70 (69.75), (12 * 3 + 4 + 2) / 4
  // = 10
  EXPECT_EQ(cell.background, CellColour::rgb(16U << 16 | 70U << 8 | 10U));
  EXPECT_EQ(grid.at(21, 5).foreground, CellColour::rgb(0));
  EXPECT_EQ(grid.at(19, 5).text, " ");
  EXPECT_EQ(grid.at(180, 54).text, " ");
  EXPECT_EQ(grid.at(179, 54).text, glyph);
}

// After the first frame only changed cells go out; the terminal still ends
// up showing the new frame whole; an unchanged frame sends nothing.
TEST(TerminalScreen, LaterFramesSendOnlyTheCellsThatChanged) {
  Picture p = busy_picture();
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({320, 100});
  TerminalGrid grid(320, 100);
  grid.apply(frame_of(screen, p));
  EXPECT_EQ(grid.characters(), 32000U);
  grid.clear_counts();
  EXPECT_TRUE(frame_of(screen, p).empty());

  p.at(0, 0) ^= 1;      // cell 0, 0 (its upper pixel)
  p.at(0, 1) ^= 1;      // the same cell's lower pixel
  p.at(10, 51) ^= 1;    // cell 10, 25
  p.at(11, 51) ^= 1;    // cell 11, 25: next to it
  p.at(319, 199) ^= 1;  // the last cell
  grid.apply(frame_of(screen, p));
  EXPECT_EQ(grid.characters(), 4U);
  for (const auto& [column, row] : {std::pair{0, 0}, {10, 25}, {11, 25}, {319, 99}, {5, 5}}) {
    EXPECT_EQ(grid.at(column, row).foreground, CellColour::rgb(p.rgb(p.get(column, 2 * row))));
    EXPECT_EQ(grid.at(column, row).background, CellColour::rgb(p.rgb(p.get(column, 2 * row + 1))));
  }
}

// A colour code goes out only where the colour differs from the one set:
// one picture of one colour is one code for 32,000 cells; a DAC change
// alone redraws the cells of that entry.
TEST(TerminalScreen, ColourCodesOnlyWhereTheColourChanges) {
  Picture p;
  p.set_dac(0, 10, 20, 30);
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({320, 100});
  TerminalGrid grid(320, 100);
  grid.apply(frame_of(screen, p));
  EXPECT_EQ(grid.characters(), 32000U);
  EXPECT_EQ(grid.colour_sequences(), 2U);  // the reset before clearing, then the colour

  p.set_dac(0, 10, 20, 31);
  grid.clear_counts();
  grid.apply(frame_of(screen, p));
  EXPECT_EQ(grid.characters(), 32000U);
  EXPECT_EQ(grid.colour_sequences(), 1U);
  EXPECT_EQ(grid.at(100, 50).background, CellColour::rgb(40U << 16 | 81U << 8 | 125U));
}

// A new size clears the terminal and draws every cell again, centred anew.
TEST(TerminalScreen, ResizingRedrawsEveryCellAtTheNewPlace) {
  const Picture p = busy_picture();
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({320, 100});
  (void)frame_of(screen, p);
  screen.resize({170, 52});
  TerminalGrid grid(170, 52);
  grid.apply(frame_of(screen, p));
  EXPECT_EQ(grid.characters(), 8000U);
  EXPECT_EQ(grid.at(5, 1).text, glyph);
  EXPECT_EQ(grid.at(4, 1).text, " ");
  EXPECT_EQ(grid.at(164, 50).text, glyph);
}

TEST(TerminalScreen, ATerminalTooSmallShowsOneLineThatSaysSo) {
  const Picture p = busy_picture();
  host::TerminalScreen screen(host::TerminalColours::exact);
  screen.resize({100, 30});
  TerminalGrid grid(100, 30);
  grid.apply(frame_of(screen, p));
  const std::string line = grid.row_text(15);
  EXPECT_NE(line.find("this terminal is 100 x 30; the picture needs 160 x 50"), std::string::npos)
      << line;
  for (int row = 0; row < 30; ++row) {
    EXPECT_EQ(grid.row_text(row).find(glyph), std::string::npos) << row;
  }
  EXPECT_TRUE(frame_of(screen, p).empty());
}

// Without 24-bit colour each cell pixel is the nearest entry of xterm's
// palette.
TEST(TerminalScreen, XtermColoursAreTheNearestEntries) {
  const Picture p = busy_picture();
  host::TerminalScreen screen(host::TerminalColours::xterm_256);
  screen.resize({320, 100});
  TerminalGrid grid(320, 100);
  grid.apply(frame_of(screen, p));
  for (int row = 0; row < 100; row += 7) {
    for (int column = 0; column < 320; column += 3) {
      const auto& cell = grid.at(column, row);
      ASSERT_EQ(cell.foreground,
                CellColour::indexed(host::nearest_xterm_colour(p.rgb(p.get(column, 2 * row)))));
      ASSERT_EQ(cell.background,
                CellColour::indexed(host::nearest_xterm_colour(p.rgb(p.get(column, 2 * row + 1)))));
    }
  }
}

}  // namespace
