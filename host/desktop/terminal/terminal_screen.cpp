/*
 * Turns a 256-colour picture into the escape sequences that update a terminal from the previous
 * frame to this one. A resize only records the new layout and marks the screen stale, and the next
 * frame then clears the terminal and forgets everything remembered about it. Each frame converts
 * the palette first, then works out every cell, compares it with the remembered one and appends
 * bytes only for differences. The remembered cursor and colours shorten those bytes, so they must
 * always match what has been appended.
 */
#include "host/desktop/terminal/terminal_screen.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/desktop/terminal/terminal_sgr.h"
#include "host/desktop/terminal/xterm_colours.h"
#include "host/palette_widening.h"

namespace host {

namespace {

constexpr int full_columns = screen_width;
constexpr int full_rows = screen_height / 2;
constexpr int half_columns = screen_width / 2;
constexpr int half_rows = screen_height / 4;
constexpr std::size_t most_cells = std::size_t{full_columns} * full_rows;
// The longest a cell can cost: a move, both colours in full, the glyph.
constexpr std::size_t most_cell_bytes =
    sizeof "\x1b[100;320H" + sizeof "\x1b[38;2;255;255;255m" * 2 + 3;

constexpr std::string_view upper_half_block = "\xe2\x96\x80";  // U+2580 in UTF-8
constexpr std::string_view clear_screen = "\x1b[0m\x1b[2J";
// No colour is 0xFFFFFFFF: a cell the terminal has not been sent.
constexpr std::uint32_t unknown = 0xFFFFFFFF;

std::uint32_t packed(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r << 16 | g << 8 | b;
}

// The four pixels' average, each component on its own, halves rounded up.
std::uint32_t average(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // Adding 2 before dividing by 4 rounds halves up: components 10, 10, 11, 11 sum to 42 and give
  // 11, where plain division would give 10.
  const auto mean = [&](int shift) {
    const std::uint32_t sum =
        (a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF);
    return (sum + 2) / 4;
  };
  return packed(mean(16), mean(8), mean(0));
}

}  // namespace

// Tries the full size first and falls back to the halved one, so 330 x 90 cells gives 160 x 50 at
// left 85, top 20, because 90 rows are too few for 100. The empty layout's zero columns are what
// frame() tests for "does not fit".
TerminalLayout layout_for(TerminalSize size, bool half) {
  const auto centred = [&](int columns, int rows) {
    return TerminalLayout{columns, rows, (size.columns - columns) / 2, (size.rows - rows) / 2};
  };
  if (!half && size.columns >= full_columns && size.rows >= full_rows) {
    return centred(full_columns, full_rows);
  }
  if (size.columns >= half_columns && size.rows >= half_rows) {
    return centred(half_columns, half_rows);
  }
  return {};
}

// The cells are allocated for the full layout, so a resize never has to reallocate them; the
// halved layout uses only the front of the vector.
TerminalScreen::TerminalScreen(TerminalColours colours, std::string name, bool half)
    : colours_(colours),
      name_(std::move(name)),
      half_(half),
      cells_(most_cells, Cell{unknown, unknown}) {
  out_.reserve(most_cells * most_cell_bytes + 1024);
}

void TerminalScreen::resize(TerminalSize size) {
  size_ = size;
  layout_ = layout_for(size, half_);
  fresh_ = true;
}

// The colour reset comes before the erase, since many terminals erase with the current background.
// Forgetting the cursor and colours forces the first cell to send both in full.
void TerminalScreen::start_over() {
  out_.append(clear_screen);
  std::fill(cells_.begin(), cells_.end(), Cell{unknown, unknown});
  cursor_row_ = -1;
  cursor_column_ = -1;
  colours_known_ = false;
  fresh_ = false;
}

std::string_view TerminalScreen::frame(ScreenPixels pixels, std::span<const std::uint8_t> dac) {
  out_.clear();
  if (fresh_) {
    start_over();
    if (layout_.columns == 0) {
      too_small_message();
    }
  }
  // A terminal that is too small gets its message only in the fresh frame; later frames return
  // empty until the next resize.
  if (layout_.columns == 0) {
    return out_;
  }
  take_palette(dac);
  for (int row = 0; row < layout_.rows; ++row) {
    for (int column = 0; column < layout_.columns; ++column) {
      const Cell cell = cell_at(pixels, column, row);
      // The stride is the layout's width, so an index means another cell after a layout change.
      // That is harmless only because start_over() has reset every cell by then.
      Cell& was = cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(layout_.columns) +
                         static_cast<std::size_t>(column)];
      if (cell != was) {
        send_cell(column, row, cell);
        was = cell;
      }
    }
  }
  return out_;
}

// `dac` must hold at least 768 levels, as nothing here checks it. Comparing converted colours
// means a palette change that maps to the same xterm entry sends nothing.
void TerminalScreen::take_palette(std::span<const std::uint8_t> dac) {
  for (std::size_t i = 0; i < rgb_.size(); ++i) {
    rgb_[i] =
        packed(widen_level(dac[3 * i]), widen_level(dac[3 * i + 1]), widen_level(dac[3 * i + 2]));
    shown_[i] = shown(rgb_[i]);
  }
}

std::uint32_t TerminalScreen::shown(std::uint32_t rgb) const {
  return colours_ == TerminalColours::exact ? rgb : nearest_xterm_colour(rgb);
}

TerminalScreen::Cell TerminalScreen::cell_at(ScreenPixels pixels, int column, int row) const {
  const auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x)];
  };
  // At full size cell (3, 5) takes pixels (3, 10) and (3, 11). Halved, it averages x 6 to 7 over y
  // 20 to 21 for the upper colour and y 22 to 23 for the lower.
  if (!layout_.half()) {
    return {shown_[at(column, 2 * row)], shown_[at(column, 2 * row + 1)]};
  }
  // The average needs real RGB values, so it reads rgb_ and reduces to an xterm entry only
  // afterwards; entry numbers cannot be averaged.
  const auto mean_of = [&](int x, int y) {
    return shown(
        average(rgb_[at(x, y)], rgb_[at(x + 1, y)], rgb_[at(x, y + 1)], rgb_[at(x + 1, y + 1)]));
  };
  return {mean_of(2 * column, 4 * row), mean_of(2 * column, 4 * row + 2)};
}

void TerminalScreen::send_cell(int column, int row, Cell cell) {
  const int at_column = layout_.left + column;
  move_to(at_column, layout_.top + row);
  set_colours(cell);
  out_.append(upper_half_block);
  // In the last column the cursor waits to wrap: its place is then unknown.
  cursor_column_ = at_column + 1 < size_.columns ? at_column + 1 : -1;
}

void TerminalScreen::move_to(int column, int row) {
  if (row == cursor_row_ && column == cursor_column_) {
    return;
  }
  out_.append("\x1b[");
  // The short form only moves right from a known column: from 10 to 13 it sends ESC [ 3 C.
  // Anything else is sent as an absolute position, which counts from 1.
  if (row == cursor_row_ && cursor_column_ >= 0 && column > cursor_column_) {
    append_number(out_, static_cast<unsigned>(column - cursor_column_));
    out_.push_back('C');
  } else {
    append_number(out_, static_cast<unsigned>(row + 1));
    out_.push_back(';');
    append_number(out_, static_cast<unsigned>(column + 1));
    out_.push_back('H');
    cursor_row_ = row;
  }
  cursor_column_ = column;
}

void TerminalScreen::set_colours(Cell cell) {
  const bool upper = !colours_known_ || cell.upper != colours_set_.upper;
  const bool lower = !colours_known_ || cell.lower != colours_set_.lower;
  if (!upper && !lower) {
    return;
  }
  out_.append("\x1b[");
  if (upper) {
    append_colour(out_, colours_, true, cell.upper);
  }
  if (upper && lower) {
    out_.push_back(';');
  }
  if (lower) {
    append_colour(out_, colours_, false, cell.lower);
  }
  out_.push_back('m');
  // Storing the whole cell is right even if one colour was sent, because the other already
  // matched.
  colours_set_ = cell;
  colours_known_ = true;
}

void TerminalScreen::too_small_message() {
  if (size_.columns <= 0 || size_.rows <= 0) {
    return;
  }
  char line[160];
  const int length =
      std::snprintf(line, sizeof line, "%s: this terminal is %d x %d; the picture needs %d x %d",
                    name_.c_str(), size_.columns, size_.rows, half_columns, half_rows);
  // snprintf returns the length the full text would have had, or a negative number on failure. The
  // clamp keeps the count within the buffer and the terminal's width, so the line cannot wrap; the
  // size check above keeps its upper bound positive.
  const int shown_length =
      std::clamp(length, 0, std::min(size_.columns, static_cast<int>(sizeof line) - 1));
  move_to(std::max(0, (size_.columns - shown_length) / 2), size_.rows / 2);
  out_.append(line, static_cast<std::size_t>(shown_length));
  cursor_column_ = -1;
}

}  // namespace host
