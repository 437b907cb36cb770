// The video BIOS's text services: the cursor, write character, teletype
// output and write string, in mode 0x13's pixels and in text mode's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pc/bios_data.h"
#include "pc/interrupt_functions.h"
#include "pc/virtual/machine.h"

namespace {

using pc::VideoFunction;

// Each test gets its own machine, since GoogleTest builds a new fixture per test. The helpers call
// the BIOS through its interrupt, while pixel() and cell() read video memory directly, so a
// service is checked by what it left there and not by its own report.
class Text : public ::testing::Test {
 protected:
  // `f` and `al` are joined into AX. `es_bp` supplies the bytes at ES:BP, which the tests here
  // pass only for write_string.
  pc::Registers video(VideoFunction f, std::uint8_t al = 0, std::uint16_t bx = 0,
                      std::uint16_t cx = 0, std::uint16_t dx = 0,
                      std::span<const std::uint8_t> es_bp = {}) {
    return m->interrupt(pc::Vector::video_bios,
                        {.ax = pc::function_ax(f, al), .bx = bx, .cx = cx, .dx = dx}, es_bp);
  }
  void set_mode(std::uint8_t mode) { video(VideoFunction::set_mode, mode); }
  void cursor_to(int row, int column) {
    // DX holds the row in its high byte and the column in its low one: (1, 39) goes in as 0x0127.
    // BX stays 0, so this is page 0's cursor.
    video(VideoFunction::set_cursor, 0, 0, 0, static_cast<std::uint16_t>(row << 8 | column));
  }
  void teletype(std::string_view text, std::uint8_t colour = 0) {
    for (const char c : text) {
      video(VideoFunction::teletype, static_cast<std::uint8_t>(c), colour);
    }
  }
  [[nodiscard]] std::uint16_t cursor() { return video(VideoFunction::get_cursor).dx; }
  [[nodiscard]] std::uint8_t pixel(int x, int y) const {
    return m->video_memory()[static_cast<std::size_t>(y * 320 + x)];
  }
  // The character and attribute of text mode's cell at (row, column), page 0.
  [[nodiscard]] std::uint16_t cell(int row, int column) const {
    // Two bytes a cell, 80 cells a row, character first: (2, 78) is at byte 476. The result has
    // the character in its high byte, hence the 'X' << 8 | attribute in the tests.
    const auto at = static_cast<std::size_t>((row * 80 + column) * 2);
    return static_cast<std::uint16_t>(m->text_memory()[at] << 8 | m->text_memory()[at + 1]);
  }
  // Every pixel of the 8 x 8 cell at (x0, y0) in `colour` where `lit` says so, else black.
  void expect_cell(int x0, int y0, std::uint8_t colour, bool (*lit)(int x, int y)) const {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(pixel(x0 + x, y0 + y), lit(x, y) ? colour : 0)
            << "at " << x0 + x << ", " << y0 + y;
      }
    }
  }

  std::unique_ptr<pc::Machine> m = std::make_unique<pc::Machine>();
};

// Character 0xDB is the full block, 0xDF its upper half, 0xDD its left half.
constexpr char full_block = '\xDB';
constexpr char upper_half = '\xDF';
constexpr char left_half = '\xDD';

TEST_F(Text, TeletypeInMode13DrawsGlyphsInTheColourAndBlackAroundThem) {
  set_mode(0x13);
  // A fill other than black shows that the dark part of each glyph is really drawn, and makes
  // untouched cells recognisable.
  std::fill(m->video_memory().begin(), m->video_memory().end(), std::uint8_t{0x77});
  teletype({&full_block, 1}, 0x2C);
  teletype({&upper_half, 1}, 0x05);
  teletype({&left_half, 1}, 0xF0);
  expect_cell(0, 0, 0x2C, [](int, int) { return true; });
  expect_cell(8, 0, 0x05, [](int, int y) { return y < 4; });
  expect_cell(16, 0, 0xF0, [](int x, int) { return x < 4; });
  EXPECT_EQ(pixel(24, 0), 0x77) << "the next cell is untouched";
  EXPECT_EQ(pixel(0, 8), 0x77) << "so is the next row";
  EXPECT_EQ(cursor(), 0x0003);
  EXPECT_EQ(m->peek8(pc::bda::segment, pc::bda::cursor_positions), 3)
      << "the BIOS keeps it at 0040:0050";
}

TEST_F(Text, ControlCharactersMoveTheCursorAndDrawNothing) {
  struct Case {
    std::string_view text;
    std::uint16_t cursor;  // row, column
  };
  // In the first case AB reaches column 2, \r returns to 0, \n goes to row 1 and C ends at column
  // 1. In the second the column goes to 3, back to 1, then to 2. A backspace at column 0 stays
  // there, and a bell moves nothing.
  for (const Case& c : {Case{"AB\r\nC", 0x0101}, Case{"ABC\b\bx", 0x0002}, Case{"\b\bA", 0x0001},
                        Case{"A\a\aB", 0x0002}, Case{"\n\n\n", 0x0300}}) {
    // The mode set homes the cursor, so no case starts where the last one ended.
    set_mode(0x13);
    teletype(c.text, 0x0F);
    EXPECT_EQ(cursor(), c.cursor) << c.text;
  }
  set_mode(0x13);
  teletype("\a\b\r\n", 0x0F);
  EXPECT_TRUE(std::all_of(m->video_memory().begin(), m->video_memory().end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Text, Mode13WrapsAtColumn40AndScrollsAtTheBottom) {
  set_mode(0x13);
  cursor_to(1, 39);
  teletype({&full_block, 1}, 0x09);  // row 1, the last column
  EXPECT_EQ(cursor(), 0x0200) << "the cursor wraps to the next row";
  cursor_to(24, 0);
  teletype({&full_block, 1}, 0x0C);
  teletype("\n", 0x0F);
  // 0x1801 is row 24, column 1: the line feed keeps the column the block left.
  EXPECT_EQ(cursor(), 0x1801) << "the last row stays the last";
  // Everything moved up 8 lines: row 1's block is row 0's now, the bottom row is blank.
  expect_cell(312, 0, 0x09, [](int, int) { return true; });
  expect_cell(0, 23 * 8, 0x0C, [](int, int) { return true; });
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(pixel(x, 199), 0) << "the new bottom row is black, x " << x;
  }
}

TEST_F(Text, WriteCharacterRepeatsAtTheCursorAndLeavesItThere) {
  set_mode(0x03);
  cursor_to(2, 78);
  video(VideoFunction::write_character, 'X', 0x1E, 3);
  EXPECT_EQ(cell(2, 78), 'X' << 8 | 0x1E);
  EXPECT_EQ(cell(2, 79), 'X' << 8 | 0x1E);
  EXPECT_EQ(cell(3, 0), 'X' << 8 | 0x1E) << "the count goes on into the next row";
  EXPECT_EQ(cell(3, 1), ' ' << 8 | 0x07) << "a blank cell: a space, light grey on black";
  EXPECT_EQ(cursor(), 0x024E);
}

TEST_F(Text, TeletypeInTextModeKeepsTheCellsAttributeAndScrollsWithIt) {
  set_mode(0x03);
  video(VideoFunction::write_character, ' ', 0x4F, 80);  // row 0 white on red
  // The 0x99 must have no effect: in text mode teletype writes the character and leaves the
  // attribute byte.
  teletype("hi", 0x99);
  EXPECT_EQ(cell(0, 0), 'h' << 8 | 0x4F);
  EXPECT_EQ(cell(0, 1), 'i' << 8 | 0x4F);
  cursor_to(24, 5);
  // Gives the cell under the cursor an attribute unlike the rest of its row, so the test can tell
  // where the new row's attribute comes from.
  video(VideoFunction::write_character, ' ', 0x2A, 1);
  teletype("\n");
  EXPECT_EQ(cell(23, 5), ' ' << 8 | 0x2A) << "the rows moved up one";
  EXPECT_EQ(cell(24, 0), ' ' << 8 | 0x2A) << "the new row takes the attribute under the cursor";
  EXPECT_EQ(cursor(), 0x1805);
}

TEST_F(Text, WriteStringPlacesItsCharactersAndMovesTheCursorOnlyWhenAsked) {
  set_mode(0x03);
  cursor_to(7, 7);
  const std::vector<std::uint8_t> plain = {'o', 'k', '\r', '\n', '!'};
  // AL 0 asks for neither option, so BL's 0x71 colours every character, and DX 0x0A4E starts at
  // row 10, column 78. The o and k fill the row, the position wraps to (11, 0), \r keeps column 0
  // and \n goes to (12, 0) for the exclamation mark.
  video(VideoFunction::write_string, 0x00, 0x0071, 5, 0x0A4E, plain);
  EXPECT_EQ(cell(10, 78), 'o' << 8 | 0x71);
  EXPECT_EQ(cell(10, 79), 'k' << 8 | 0x71);
  EXPECT_EQ(cell(11, 0), ' ' << 8 | 0x07) << "past the last column the string went on in row 11...";
  EXPECT_EQ(cell(12, 0), '!' << 8 | 0x71) << "...and its line feed took it to row 12";
  EXPECT_EQ(cursor(), 0x0707) << "bit 0 clear: the cursor stays where it was";

  const std::vector<std::uint8_t> pairs = {'a', 0x1F, 'b', 0x2E};
  // With attributes in the string, the length 2 counts characters, not the four bytes, and BL is
  // left 0.
  video(VideoFunction::write_string, pc::string_moves_cursor | pc::string_has_attributes, 0, 2,
        0x0100, pairs);
  EXPECT_EQ(cell(1, 0), 'a' << 8 | 0x1F);
  EXPECT_EQ(cell(1, 1), 'b' << 8 | 0x2E);
  EXPECT_EQ(cursor(), 0x0102);
}

TEST_F(Text, TheCursorReadsBackWithItsShape) {
  set_mode(0x03);
  cursor_to(10, 20);
  const pc::Registers out = video(VideoFunction::get_cursor);
  EXPECT_EQ(out.dx, 0x0A14);
  EXPECT_EQ(out.cx, 0x0607);
  EXPECT_EQ(m->peek8(pc::bda::segment, pc::bda::cursor_positions + 1), 10);
}

TEST_F(Text, The8x8FontGivesFiftyRows) {
  set_mode(0x03);
  video(VideoFunction::character_generator, pc::load_8x8_font);
  EXPECT_EQ(m->peek8(pc::bda::segment, pc::bda::text_rows_less_one), 49);
  cursor_to(49, 79);
  // Written at (49, 79), the z takes the cursor past the last cell, so the screen scrolls and the
  // z ends up in row 48.
  teletype("z");
  EXPECT_EQ(m->text_memory()[(48 * 80 + 79) * 2], 'z') << "row 49 is the last: the screen scrolled";
  EXPECT_EQ(cursor(), 0x3100);
  set_mode(0x03);
  EXPECT_EQ(m->peek8(pc::bda::segment, pc::bda::text_rows_less_one), 24)
      << "a mode set brings 25 back";
}

TEST_F(Text, NoArgumentReachesPastTheScreen) {
  // Cursors, counts and lengths past every limit (the sanitizers watch the rest).
  const std::vector<std::uint8_t> short_string = {'a'};
  for (const std::uint8_t mode : {std::uint8_t{0x03}, std::uint8_t{0x13}}) {
    set_mode(mode);
    // Row and column both 255; the valid last row with column 255; row 255 with column 0.
    for (const std::uint16_t dx :
         {std::uint16_t{0xFFFF}, std::uint16_t{0x18FF}, std::uint16_t{0xFF00}}) {
      video(VideoFunction::set_cursor, 0, 0x0700, 0, dx);
      // 0xFFFF copies are far more than the 2000 cells of mode 3 or the 1000 of mode 0x13.
      video(VideoFunction::write_character, 'w', 0xFF07, 0xFFFF);
      teletype("xyz\n", 0x0F);
      EXPECT_LT(cursor() >> 8, 25) << "teletype output brings the cursor back onto the screen";
      // The length claims 65535 characters, but one byte is supplied here and none in the next
      // call.
      video(VideoFunction::write_string, 3, 0xFF0F, 0xFFFF, dx, short_string);
      video(VideoFunction::write_string, 1, 0xFF0F, 0xFFFF, dx);
      EXPECT_LT(cursor() >> 8, 25) << "so does a string";
    }
  }
}

}  // namespace
