// The picture as text: two pixels a character cell, the upper half block
// U+2580 in the upper pixel's colour on the lower pixel's. A terminal of at
// least 320 x 100 cells shows the screen whole; a smaller one of at least
// 160 x 50 shows it halved, each cell pixel the average of 2 x 2 (each
// component averaged, halves rounded up); either is centred. A terminal
// smaller still shows one line that says so.
//
// Each frame sends only the cells that changed since the last one, and a
// colour only where it differs from the colour the terminal is set to:
//
//   ESC [ row ; column H        to a cell (ESC [ n C to skip n in a row)
//   ESC [ 38;2;r;g;b ; 48;2;r;g;b m    the two colours (exact)
//   ESC [ 38;5;n ; 48;5;n m     or entries of xterm's 256 colours
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/changed_rect.h"

namespace host {

enum class TerminalColours : std::uint8_t { exact, xterm_256 };

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// Where the picture goes in a terminal of a given size.
struct TerminalLayout {
  int columns = 0;  // cells across: 320, 160, or 0 when it does not fit
  int rows = 0;     // 100, 50 or 0
  int left = 0;     // the first cell, counted from 0
  int top = 0;
  [[nodiscard]] bool half() const { return columns == screen_width / 2; }
};

// With `half`, never the full size (a quarter of the cells to send).
[[nodiscard]] TerminalLayout layout_for(TerminalSize size, bool half = false);

class TerminalScreen {
 public:
  // `name`: the program's, in what it says on the terminal.
  explicit TerminalScreen(TerminalColours colours, std::string name = "mode13", bool half = false);

  // The terminal's size, at the start and after a resize: the next frame
  // clears it and draws every cell.
  void resize(TerminalSize size);
  [[nodiscard]] const TerminalLayout& layout() const { return layout_; }

  // The bytes that take the terminal from what it shows to this frame
  // (video memory through the DAC's 768 levels); empty when nothing
  // changed. Valid until the next call.
  [[nodiscard]] std::string_view frame(ScreenPixels pixels, std::span<const std::uint8_t> dac);

 private:
  struct Cell {
    std::uint32_t upper;  // 0xRRGGBB, or an xterm entry
    std::uint32_t lower;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  void start_over();
  void take_palette(std::span<const std::uint8_t> dac);
  [[nodiscard]] Cell cell_at(ScreenPixels pixels, int column, int row) const;
  [[nodiscard]] std::uint32_t shown(std::uint32_t rgb) const;
  void send_cell(int column, int row, Cell cell);
  void move_to(int column, int row);
  void set_colours(Cell cell);
  void too_small_message();

  TerminalColours colours_;
  std::string name_;
  bool half_ = false;
  TerminalSize size_;
  TerminalLayout layout_;
  bool fresh_ = true;  // the terminal must be cleared and every cell sent
  std::array<std::uint32_t, 256> rgb_{};
  std::array<std::uint32_t, 256> shown_{};  // the palette as it is sent
  std::vector<Cell> cells_;                 // what the terminal shows
  // The terminal's cursor and colours; a column past the picture's right
  // edge stands for "unknown".
  int cursor_column_ = -1;
  int cursor_row_ = -1;
  bool colours_known_ = false;
  Cell colours_set_{};
  std::string out_;
};

}  // namespace host
