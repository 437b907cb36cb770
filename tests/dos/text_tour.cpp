#include "tests/dos/text_tour.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "helpers/text.h"
#include "pc/interrupt_functions.h"
#include "pc/pc.h"
#include "toolkit/keyboard.h"
#include "toolkit/vga.h"

namespace tour {

namespace {

constexpr int graphics = 0x01;
constexpr int text = 0x00;
constexpr int text_with_8x8_font = 0x10;

void write_character(int column, int row, char character, int attribute, int count) {
  helpers::set_cursor(column, row);
  pc::interrupt(pc::Vector::video_bios,
                {.ax = pc::function_ax(pc::VideoFunction::write_character,
                                       static_cast<std::uint8_t>(character)),
                 .bx = static_cast<std::uint16_t>(attribute & 0xFF),
                 .cx = static_cast<std::uint16_t>(count)});
}

// A string of character and attribute pairs at `column`, `row`, the cursor
// left after it.
void write_pairs(int column, int row, std::span<const std::uint8_t> pairs) {
  pc::interrupt(pc::Vector::video_bios,
                {.ax = pc::function_ax(pc::VideoFunction::write_string,
                                       pc::string_moves_cursor | pc::string_has_attributes),
                 .cx = static_cast<std::uint16_t>(pairs.size() / 2),
                 .dx = static_cast<std::uint16_t>(row << 8 | column)},
                pairs);
}

// The cursor's row and column as two characters at the top right, so that
// a dump shows where the BIOS left it.
void show_cursor(int last_column, int attribute) {
  const helpers::CursorAt at = helpers::cursor();
  write_character(last_column - 1, 0, static_cast<char>('A' + at.row), attribute, 1);
  write_character(last_column, 0, static_cast<char>('A' + at.column % 26), attribute, 1);
}

bool escape() {
  return toolkit::poll_scancode() == 0;
}

void graphics_stage() {
  toolkit::set_video_mode(graphics);
  helpers::print_at(0, 0, 14, "TEXT TOUR");
  helpers::set_cursor(0, 2);
  helpers::print("teletype\r\nline two\b\b!", 12);
  write_character(5, 6, '#', 10, 6);
  helpers::print_at(36, 8, 9, "WRAPPED");  // four columns, then on in row 9
  helpers::set_cursor(0, 24);
  helpers::print("BOTTOM\r\n", 11);  // the screen moves up a row
  show_cursor(39, 15);
}

void text_stage() {
  toolkit::set_video_mode(text);
  helpers::print_at(0, 1, 0x1F, "TEXT MODE");
  helpers::set_cursor(0, 3);
  helpers::print("teletype keeps the attribute\r\nnext\bT");
  write_character(20, 10, '*', 0x4E, 10);
  const std::uint8_t pairs[] = {'c', 0x0A, 'o', 0x0B, 'l', 0x0C, 'o', 0x0D, 'u', 0x0E, 'r', 0x8F};
  write_pairs(76, 12, pairs);  // round the end of the row
  helpers::set_cursor(0, 24);
  helpers::print("last row\r\n");
  show_cursor(79, 0x70);
}

void fifty_rows_stage() {
  toolkit::set_video_mode(text_with_8x8_font);
  helpers::print_at(0, 0, 0x2F, "FIFTY ROWS");
  helpers::print_at(0, 49, 0x3E, "the last of them");
  helpers::set_cursor(10, 30);
  helpers::print("row thirty");
  show_cursor(79, 0x07);
}

}  // namespace

int text_tour() {
  graphics_stage();
  if (escape()) {
    return 0;
  }
  text_stage();
  if (escape()) {
    return 0;
  }
  fifty_rows_stage();
  while (!escape()) {
  }
  return 0;
}

}  // namespace tour
