// Text mode as a picture: glyph cells in the colours their attributes pick
// through the palette registers.
#include "host/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/interrupt_functions.h"
#include "pc/virtual/machine.h"

namespace {

// Its glyph sets every pixel of the cell, so a cell drawn with it shows the foreground colour
// alone, as a space shows the background alone.
constexpr std::uint8_t full_block = 0xDB;

// Holds one byte a pixel, row after row. The buffer is kept between draws, so a test can draw
// again after changing the screen. at() checks no bounds: callers keep x and y inside the picture.
struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(host::text_picture_bytes);

  void draw(const host::TextScreen& screen) {
    host::draw_text_screen(screen, std::span<std::uint8_t, host::text_picture_bytes>(pixels));
  }
  [[nodiscard]] std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * host::text_picture_width + x)];
  }
  // True when every pixel of the w x h rectangle at (x0, y0) is `value`.
  [[nodiscard]] bool all(int x0, int y0, int w, int h, std::uint8_t value) const {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        if (at(x, y) != value) {
          return false;
        }
      }
    }
    return true;
  }
};

// A screen of `rows` blank cells (a space in `attribute`) with identity
// palette registers, as the toolkit's text mode set-up leaves them.
struct Cells {
  explicit Cells(int rows, std::uint8_t attribute = 0x07)
      : bytes(static_cast<std::size_t>(rows) * 80 * 2) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = attribute;
    }
    screen.rows = rows;
    // With identity registers a pixel's value is the attribute's colour number itself, so tests
    // can expect 14 for yellow.
    for (std::uint8_t i = 0; i < 16; ++i) {
      screen.palette[i] = i;
    }
  }
  void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    // Two bytes a cell, character then attribute: row 24, column 79 is at (1920 + 79) * 2 = 3998,
    // the last cell of a 25-row screen.
    const auto at = static_cast<std::size_t>((row * 80 + column) * 2);
    bytes[at] = character;
    bytes[at + 1] = attribute;
  }
  // Sets the cells anew on each call, so call it after the last put() and right before drawing.
  host::TextScreen& with_cells() {
    screen.cells = bytes;
    return screen;
  }
  std::vector<std::uint8_t> bytes;
  host::TextScreen screen;
};

TEST(TextScreen, EachCellIsItsGlyphInTheForegroundOnTheBackground) {
  Cells cells(25);
  // The low four bits are the foreground (14), the high four the background (1).
  cells.put(0, 0, full_block, 0x1E);  // yellow on blue
  cells.put(24, 79, ' ', 0x4F);       // a space: all background, red
  cells.put(3, 10, full_block, 0x0A);
  Picture picture;
  picture.draw(cells.with_cells());
  EXPECT_TRUE(picture.all(0, 0, 8, 16, 14)) << "the block is all foreground";
  EXPECT_TRUE(picture.all(632, 384, 8, 16, 4)) << "the last cell's space is all background";
  EXPECT_TRUE(picture.all(80, 48, 8, 16, 10)) << "row 3, column 10: 48 lines down, 80 across";
  EXPECT_TRUE(picture.all(8, 0, 8, 16, 0)) << "blank cells are black (light grey on black)";
  // The first pixel right of the block at column 10 (80 + 8), so the glyph does not spill into the
  // next cell.
  EXPECT_EQ(picture.at(88, 48), 0);
}

TEST(TextScreen, TheTopBitBlinksOrBrightensTheBackground) {
  Cells cells(25);
  // The high four bits are 1100. With blinking on, the top bit is no longer colour and 100 leaves
  // 4; with it off, all four bits count and give 12.
  cells.put(0, 0, ' ', 0xC7);  // background 12, or 4 blinking
  Picture picture;
  cells.screen.blink = true;
  picture.draw(cells.with_cells());
  EXPECT_EQ(picture.at(0, 0), 4);
  cells.screen.blink = false;
  picture.draw(cells.with_cells());
  EXPECT_EQ(picture.at(0, 0), 12);
}

TEST(TextScreen, ColoursGoThroughThePaletteRegistersAndTheColourSelect) {
  Cells cells(25);
  cells.put(0, 0, full_block, 0x06);
  // Only entry 6 changes, so 0x14 in the picture shows that the attribute's 6 was looked up and
  // not drawn as it is.
  cells.screen.palette[6] = 0x14;
  Picture picture;
  picture.draw(cells.with_cells());
  EXPECT_EQ(picture.at(0, 0), 0x14);
  // Both bits are set, giving 0xC0 above the register's 0x14: 0xC0 + 0x14 = 0xD4.
  cells.screen.colour_select = 0x0C;  // bits 2..3 give entry bits 6..7
  picture.draw(cells.with_cells());
  EXPECT_EQ(picture.at(0, 0), 0xD4);
}

TEST(TextScreen, FiftyRowsUseTheEightLineGlyphs) {
  // Both row counts fill 400 lines: 25 rows of 16 or 50 of 8. Row 49 therefore starts at 49 * 8 =
  // 392.
  Cells cells(50);
  cells.put(49, 0, full_block, 0x0F);
  cells.put(1, 0, full_block, 0x0F);
  Picture picture;
  picture.draw(cells.with_cells());
  EXPECT_TRUE(picture.all(0, 392, 8, 8, 15));
  EXPECT_TRUE(picture.all(0, 8, 8, 8, 15)) << "row 1 starts 8 lines down";
  EXPECT_TRUE(picture.all(0, 0, 8, 8, 0));
}

TEST(TextScreen, TheMachinesScreenIsItsTextPageAndOnlyInTextMode) {
  auto machine = std::make_unique<pc::Machine>();
  const auto video = [&](std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
    machine->interrupt(pc::Vector::video_bios, {.ax = ax, .bx = bx, .cx = cx});
  };
  // The BIOS call takes the page in BH (0), the attribute in BL (0x2E) and the repeat count in CX,
  // so one block is written.
  video(pc::function_ax(pc::VideoFunction::write_character, full_block), 0x002E, 1);
  const host::TextScreen screen = host::text_screen(*machine);
  // 80 columns by 25 rows at two bytes a cell.
  ASSERT_EQ(screen.cells.size(), 4000U);
  EXPECT_EQ(screen.cells[0], full_block);
  EXPECT_EQ(screen.cells[1], 0x2E);
  EXPECT_EQ(screen.rows, 25);
  EXPECT_TRUE(screen.blink) << "the BIOS leaves blinking on";
  Picture picture;
  picture.draw(screen);
  EXPECT_EQ(picture.at(0, 0), 0x3E)
      << "colour 14 is entry 0x3E through the BIOS's palette registers";
  EXPECT_EQ(picture.at(0, 16), 0) << "the rest is blank";

  // Mode 13h is a graphics mode, so the same machine must now have no text to show: the screen is
  // asked for again, not reused from above.
  video(pc::function_ax(pc::VideoFunction::set_mode, 0x13));
  EXPECT_FALSE(host::shows_text(*machine));
  EXPECT_TRUE(host::text_screen(*machine).cells.empty());
}

}  // namespace
