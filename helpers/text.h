// Text through the video BIOS, for programs of the toolkit's: a score, a
// message, a prompt. Works in mode 0x13 (8 x 8 glyphs in a 40 x 25 grid, in
// any of the 256 colours) and in text mode (80 x 25 cells; `colour` is the
// cell's attribute: background << 4 | foreground), on every edition.
//
//   toolkit::set_video_mode(1);
//   helpers::print_at(1, 1, 15, "SCORE 0042");     // column 1, row 1, white
//   helpers::print("\r\nGAME OVER", 12);          // at the cursor, then on
//
// The BIOS acts on carriage return, line feed, backspace and bell, wraps at
// the last column and scrolls the screen up at the bottom row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/interrupt_functions.h"
#include "pc/pc.h"

namespace helpers {

// Moves the cursor to `column`, `row` (from 0) of page 0.
inline void set_cursor(int column, int row) {
  pc::interrupt(pc::Vector::video_bios,
                {.ax = pc::function_ax(pc::VideoFunction::set_cursor),
                 .dx = static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF))});
}

// The cursor's column and row.
struct CursorAt {
  int column = 0;
  int row = 0;
};
inline CursorAt cursor() {
  const pc::Registers out =
      pc::interrupt(pc::Vector::video_bios, {.ax = pc::function_ax(pc::VideoFunction::get_cursor)});
  return {.column = out.dx & 0xFF, .row = out.dx >> 8};
}

// `text` from `column`, `row` on, in `colour`; the cursor stays where it was.
inline void print_at(int column, int row, int colour, std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  pc::interrupt(pc::Vector::video_bios,
                {.ax = pc::function_ax(pc::VideoFunction::write_string, 0),
                 .bx = static_cast<std::uint16_t>(colour & 0xFF),
                 .cx = static_cast<std::uint16_t>(text.size() > 0xFFFF ? 0xFFFF : text.size()),
                 .dx = static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF))},
                bytes);
}

// `text` at the cursor, which moves on after it (teletype output). In text
// mode the cells keep their attribute; `colour` counts in mode 0x13.
inline void print(std::string_view text, int colour = 15) {
  for (const char c : text) {
    pc::interrupt(pc::Vector::video_bios,
                  {.ax = pc::function_ax(pc::VideoFunction::teletype, static_cast<std::uint8_t>(c)),
                   .bx = static_cast<std::uint16_t>(colour & 0xFF)});
  }
}

}  // namespace helpers
