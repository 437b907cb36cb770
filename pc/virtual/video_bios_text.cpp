// The video BIOS's text services: the cursor, characters written at it,
// teletype output and strings, in text mode's cells and in mode 0x13's
// pixels.
#include <algorithm>
#include <cstddef>

#include "pc/interrupt_functions.h"
#include "pc/virtual/rom_font.h"
#include "pc/virtual/video_bios.h"

namespace pc {

namespace {

constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr int text_pages = 8;
constexpr std::size_t cell_bytes = 2;

bool graphics(VideoMode mode) {
  return mode == VideoMode::graphics_320x200;
}

}  // namespace

int VideoBios::columns() const {
  return graphics(mode_) ? graphics_text_columns : text_columns;
}

int VideoBios::rows() const {
  return bda_.read8(bda::text_rows_less_one) + 1;
}

std::size_t VideoBios::page_offset(std::uint8_t page) const {
  // A page is the screen's cells rounded up to a whole 4 KiB.
  const std::size_t bytes =
      std::size_t{text_columns} * static_cast<std::size_t>(rows()) * cell_bytes;
  return page * ((bytes + 4095) / 4096 * 4096);
}

// Mode 0x13 has one page; text mode as many as fit in its memory.
std::uint8_t VideoBios::text_page(std::uint8_t page) const {
  return graphics(mode_) ? 0 : static_cast<std::uint8_t>(page % text_pages);
}

VideoBios::Cursor VideoBios::cursor(std::uint8_t page) const {
  const auto at = static_cast<std::uint16_t>(bda::cursor_positions + 2 * text_page(page));
  return {.column = bda_.read8(at), .row = bda_.read8(static_cast<std::uint16_t>(at + 1))};
}

void VideoBios::set_cursor(std::uint8_t page, Cursor at) {
  const auto where = static_cast<std::uint16_t>(bda::cursor_positions + 2 * text_page(page));
  bda_.write8(where, static_cast<std::uint8_t>(at.column));
  bda_.write8(static_cast<std::uint16_t>(where + 1), static_cast<std::uint8_t>(at.row));
}

Registers VideoBios::read_cursor(Registers in) const {
  Registers out = in;
  const Cursor at = cursor(static_cast<std::uint8_t>(in.bx >> 8));
  out.dx = static_cast<std::uint16_t>(at.row << 8 | at.column);
  out.cx = bda_.read16(bda::cursor_shape);
  return out;
}

// One cell of the grid, counted from the top left; cells past the screen's
// last are not there. Text mode keeps the cell's attribute when none is
// given; mode 0x13 draws the glyph in the colour, the rest of the cell black.
void VideoBios::put_cell(std::uint8_t page, int cell, std::uint8_t character,
                         std::optional<std::uint8_t> attribute) {
  if (cell < 0 || cell >= columns() * rows()) {
    return;
  }
  if (!graphics(mode_)) {
    const std::size_t at =
        page_offset(text_page(page)) + static_cast<std::size_t>(cell) * cell_bytes;
    if (at + 1 < text_memory_.size()) {
      text_memory_[at] = character;
      if (attribute) {
        text_memory_[at + 1] = *attribute;
      }
    }
    return;
  }
  const std::uint8_t colour = attribute.value_or(0x0F);
  const std::span<const std::uint8_t> rows_of = glyph(character, 8);
  const int x0 = (cell % graphics_text_columns) * glyph_width;
  const int y0 = (cell / graphics_text_columns) * 8;
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t bits = rows_of[static_cast<std::size_t>(y)];
    const std::size_t line =
        static_cast<std::size_t>(y0 + y) * graphics_width + static_cast<std::size_t>(x0);
    for (int x = 0; x < glyph_width; ++x) {
      video_memory_[line + static_cast<std::size_t>(x)] = (bits & (0x80 >> x)) != 0 ? colour : 0;
    }
  }
}

void VideoBios::write_character(Registers in) {
  const auto page = static_cast<std::uint8_t>(in.bx >> 8);
  const Cursor at = cursor(page);
  const int first = at.row * columns() + at.column;
  const int count = std::min<int>(in.cx, columns() * rows() - first);
  for (int i = 0; i < count; ++i) {
    put_cell(page, first + i, in.al(), static_cast<std::uint8_t>(in.bx));
  }
}

// The whole screen moves up a row; the new bottom row is blank, in the
// attribute of the cell the cursor is on (text mode) or black (mode 0x13).
void VideoBios::scroll_up(std::uint8_t page) {
  if (graphics(mode_)) {
    const std::size_t row_bytes = std::size_t{graphics_width} * 8;
    std::copy(video_memory_.begin() + static_cast<std::ptrdiff_t>(row_bytes),
              video_memory_.begin() + static_cast<std::ptrdiff_t>(graphics_bytes),
              video_memory_.begin());
    std::fill(video_memory_.begin() + static_cast<std::ptrdiff_t>(graphics_bytes - row_bytes),
              video_memory_.begin() + static_cast<std::ptrdiff_t>(graphics_bytes), std::uint8_t{0});
    return;
  }
  const Cursor at = cursor(page);
  const std::size_t base = page_offset(text_page(page));
  const std::size_t row_bytes = std::size_t{text_columns} * cell_bytes;
  const std::size_t screen_bytes = row_bytes * static_cast<std::size_t>(rows());
  if (base + screen_bytes > text_memory_.size()) {
    return;
  }
  const auto cell = static_cast<std::size_t>(at.row * text_columns + at.column) * cell_bytes;
  const std::uint8_t blank = text_memory_[base + std::min(cell, screen_bytes - cell_bytes) + 1];
  const auto page_begin = text_memory_.begin() + static_cast<std::ptrdiff_t>(base);
  std::copy(page_begin + static_cast<std::ptrdiff_t>(row_bytes),
            page_begin + static_cast<std::ptrdiff_t>(screen_bytes), page_begin);
  for (std::size_t i = screen_bytes - row_bytes; i < screen_bytes; i += cell_bytes) {
    page_begin[static_cast<std::ptrdiff_t>(i)] = ' ';
    page_begin[static_cast<std::ptrdiff_t>(i + 1)] = blank;
  }
}

void VideoBios::teletype(std::uint8_t page, std::uint8_t character,
                         std::optional<std::uint8_t> attribute) {
  Cursor at = cursor(page);
  switch (character) {
    case bell: return;
    case backspace: at.column = std::max(at.column - 1, 0); break;
    case carriage_return: at.column = 0; break;
    case line_feed: ++at.row; break;
    default:
      put_cell(page, at.row * columns() + at.column, character, attribute);
      if (++at.column >= columns()) {
        at.column = 0;
        ++at.row;
      }
      break;
  }
  if (at.row >= rows()) {
    at.row = rows() - 1;
    set_cursor(page, at);
    scroll_up(page);
  }
  set_cursor(page, at);
}

void VideoBios::write_string(Registers in, std::span<const std::uint8_t> string) {
  const auto page = static_cast<std::uint8_t>(in.bx >> 8);
  const bool pairs = (in.al() & string_has_attributes) != 0;
  const Cursor before = cursor(page);
  set_cursor(page, {.column = std::min<int>(in.dx & 0xFF, columns() - 1),
                    .row = std::min<int>(in.dx >> 8, rows() - 1)});
  const std::size_t step = pairs ? 2 : 1;
  const std::size_t length =
      std::min<std::size_t>(std::size_t{in.cx} * step, string.size() / step * step);
  for (std::size_t i = 0; i < length; i += step) {
    const std::uint8_t attribute = pairs ? string[i + 1] : static_cast<std::uint8_t>(in.bx);
    teletype(page, string[i], attribute);
  }
  if ((in.al() & string_moves_cursor) == 0) {
    set_cursor(page, before);
  }
}

}  // namespace pc
