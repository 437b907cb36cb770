/*
 * Paints one line of text as square blocks of pixels on a filled box, using a bitmap font held in
 * a constant table. draw_notice() sizes the box with notice_size(), fills it, then looks up each
 * character with glyph_rows() and fills one square for each set bit. The box and the squares both
 * go through fill_rect(), the one place that writes pixels and clips them to the target. Nothing
 * is kept between calls, so a notice has to be drawn again whenever the picture under it is
 * replaced.
 */
#include "host/desktop/window/notice_text.h"

#include <algorithm>
#include <array>

namespace host {

namespace {

// One character and its picture, a byte for each row from the top down. The blank has to stay the
// first entry of the table below, as glyph_rows() falls back on entry 0; the order of the others
// does not matter to the search.
struct Glyph {
  char c;
  std::array<std::uint8_t, glyph_height> rows;
};

// Drawn for this font: a dot is a set bit, bit 4 the leftmost column.
constexpr Glyph glyphs[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // .....|.....|.....|.....|.....|.....|.....
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},  // .###.|#...#|#...#|#####|#...#|#...#|#...#
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},  // ####.|#...#|#...#|####.|#...#|#...#|####.
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},  // .###.|#...#|#....|#....|#....|#...#|.###.
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},  // ####.|#...#|#...#|#...#|#...#|#...#|####.
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},  // #####|#....|#....|####.|#....|#....|#####
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},  // #####|#....|#....|####.|#....|#....|#....
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},  // .###.|#...#|#....|#.###|#...#|#...#|.####
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},  // #...#|#...#|#...#|#####|#...#|#...#|#...#
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},  // .###.|..#..|..#..|..#..|..#..|..#..|.###.
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},  // ..###|...#.|...#.|...#.|...#.|#..#.|.##..
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},  // #...#|#..#.|#.#..|##...|#.#..|#..#.|#...#
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},  // #....|#....|#....|#....|#....|#....|#####
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},  // #...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},  // #...#|#...#|##..#|#.#.#|#..##|#...#|#...#
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  // .###.|#...#|#...#|#...#|#...#|#...#|.###.
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},  // ####.|#...#|#...#|####.|#....|#....|#....
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},  // .###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},  // ####.|#...#|#...#|####.|#.#..|#..#.|#...#
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},  // .####|#....|#....|.###.|....#|....#|####.
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},  // #####|..#..|..#..|..#..|..#..|..#..|..#..
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},  // #...#|#...#|#...#|#...#|#...#|#...#|.###.
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},  // #...#|#...#|#...#|#...#|#...#|.#.#.|..#..
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},  // #...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},  // #...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},  // #...#|#...#|.#.#.|..#..|..#..|..#..|..#..
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},  // #####|....#|...#.|..#..|.#...|#....|#####
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},  // .###.|#...#|#..##|#.#.#|##..#|#...#|.###.
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},  // ..#..|.##..|..#..|..#..|..#..|..#..|.###.
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},  // .###.|#...#|....#|...#.|..#..|.#...|#####
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},  // #####|...#.|..#..|...#.|....#|#...#|.###.
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},  // ...#.|..##.|.#.#.|#..#.|#####|...#.|...#.
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},  // #####|#....|####.|....#|....#|#...#|.###.
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},  // ..##.|.#...|#....|####.|#...#|#...#|.###.
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},  // #####|....#|...#.|..#..|.#...|.#...|.#...
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},  // .###.|#...#|#...#|.###.|#...#|#...#|.###.
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},  // .###.|#...#|#...#|.####|....#|...#.|.##..
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},  // .....|.....|.....|.....|.....|.##..|.##..
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},  // .....|.....|.....|.....|.##..|..#..|.#...
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},  // .....|.##..|.##..|.....|.##..|.##..|.....
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},  // .....|.....|.....|#####|.....|.....|.....
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},  // .....|..#..|..#..|#####|..#..|..#..|.....
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},  // .....|....#|...#.|..#..|.#...|#....|.....
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},  // ...#.|..#..|.#...|.#...|.#...|..#..|...#.
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},  // .#...|..#..|...#.|...#.|...#.|..#..|.#...
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},  // .....|.....|#####|.....|#####|.....|.....
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},  // ##...|##..#|...#.|..#..|.#...|#..##|...##
    {'\'',
     {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},       // ..#..|..#..|.#...|.....|.....|.....|.....
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},  // ..#..|..#..|..#..|..#..|..#..|.....|..#..
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},  // .###.|#...#|....#|...#.|..#..|.....|..#..
};

// Used for the box's size in notice_size() and for the text's origin in draw_notice(); both must
// take the same value or the text sits off centre.
constexpr int padding_dots = 2;  // around the text, inside the box
constexpr int gap_dots = 1;      // between two characters

// Fills the part of a rectangle that lies on the target. A rectangle partly or wholly outside is
// allowed, so callers need not clip: with x = -3 and width = 5, x0 is 0 and x1 is 2, and two
// columns are filled.
void fill_rect(const PixelTarget& target, int x, int y, int width, int height,
               std::uint32_t value) {
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = std::min(x + width, target.width);
  const int y1 = std::min(y + height, target.height);
  // Needed because std::fill must not be given a start beyond its end. Rows need no such test:
  // when y0 >= y1 the loop below simply does not run.
  if (x0 >= x1) {
    return;  // wholly left or right of the target
  }
  for (int row = y0; row < y1; ++row) {
    // The pitch counts elements of `pixels`, not bytes, and may differ from the width. Both
    // factors are widened first so that the product is not computed in int.
    const auto at = static_cast<std::size_t>(row) * static_cast<std::size_t>(target.pitch);
    std::fill(target.pixels.begin() + static_cast<std::ptrdiff_t>(at) + x0,
              target.pixels.begin() + static_cast<std::ptrdiff_t>(at) + x1, value);
  }
}

}  // namespace

// Finds the glyph by a linear search. The pointer leads into the constant table, so it stays valid
// for the whole run, and glyph_height bytes may be read from it.
const std::uint8_t* glyph_rows(char c) {
  // The table has capitals only, so 'a' to 'z' are folded to them by hand, independent of the
  // locale. Other bytes pass unchanged; a character of several UTF-8 bytes therefore shows as one
  // blank per byte.
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const Glyph& glyph : glyphs) {
    if (glyph.c == upper) {
      return glyph.rows.data();
    }
  }
  return glyphs[0].rows.data();  // the blank
}

// Must agree with the way draw_notice() advances. "PAUSED" at dot 2: 6 * 5 + 5 * 1 + 2 * 2 = 39
// dots, so 78 pixels wide, and (7 + 4) * 2 = 22 high.
Size notice_size(std::string_view text, int dot) {
  const int characters = static_cast<int>(text.size());
  // Gaps lie only between characters, one fewer than there are characters. The max keeps empty
  // text from counting -1 gaps; its box is just the padding, 4 dots wide.
  const int text_dots =
      characters * glyph_width + std::max(characters - 1, 0) * gap_dots + 2 * padding_dots;
  return {text_dots * dot, (glyph_height + 2 * padding_dots) * dot};
}

void draw_notice(const PixelTarget& target, std::string_view text, int x, int y, int dot,
                 NoticeColours colours) {
  const Size box = notice_size(text, dot);
  // The box goes first, since it overwrites whatever is there, glyphs included.
  fill_rect(target, x, y, box.width, box.height, colours.box);
  int left = x + padding_dots * dot;
  const int top = y + padding_dots * dot;
  for (const char c : text) {
    const std::uint8_t* rows = glyph_rows(c);
    for (int row = 0; row < glyph_height; ++row) {
      for (int column = 0; column < glyph_width; ++column) {
        // Column 0 is bit 4, so the shift runs from 4 down to 0. A row of 0x10 gives 1 at column 0
        // and 0 at the other four. The shift binds tighter than the &, so the bit is moved down
        // before it is masked.
        if ((rows[row] >> (glyph_width - 1 - column) & 1U) != 0) {
          fill_rect(target, left + column * dot, top + row * dot, dot, dot, colours.text);
        }
      }
    }
    // A blank advances as far as any other glyph: 6 dots, 12 pixels at dot 2. The step after the
    // last character is not used.
    left += (glyph_width + gap_dots) * dot;
  }
}

}  // namespace host
