// Test support: a small terminal. It applies what mode13's terminal front
// end sends, or what tmux's `capture-pane -e -p` prints, to a grid of cells,
// so that tests can compare cells with pictures.
//
// Understood: CSI row;column H, CSI n C, CSI 2 J, SGR (0, 38/48;2;r;g;b,
// 38/48;5;n, 39, 49; other attributes are ignored), newline and carriage
// return, UTF-8 characters one cell each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct CellColour {
  enum class Kind : std::uint8_t { terminal_default, rgb, indexed };
  Kind kind = Kind::terminal_default;
  std::uint32_t value = 0;  // 0xRRGGBB, or the palette entry
  friend bool operator==(const CellColour&, const CellColour&) = default;

  static CellColour rgb(std::uint32_t value) { return {Kind::rgb, value}; }
  static CellColour indexed(std::uint32_t entry) { return {Kind::indexed, entry}; }
};

struct GridCell {
  std::string text = " ";
  CellColour foreground;
  CellColour background;
};

class TerminalGrid {
 public:
  TerminalGrid(int columns, int rows);

  void apply(std::string_view bytes);

  [[nodiscard]] const GridCell& at(int column, int row) const;
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }
  // Characters written and SGR sequences seen since the last clear_counts.
  [[nodiscard]] std::size_t characters() const { return characters_; }
  [[nodiscard]] std::size_t colour_sequences() const { return colour_sequences_; }
  void clear_counts();
  // The grid's row as text.
  [[nodiscard]] std::string row_text(int row) const;

 private:
  void csi(std::string_view parameters, char final_byte);
  void sgr(const std::vector<int>& parameters);
  void put(std::string_view character);

  int columns_;
  int rows_;
  std::vector<GridCell> cells_;
  int column_ = 0;
  int row_ = 0;
  CellColour foreground_;
  CellColour background_;
  std::size_t characters_ = 0;
  std::size_t colour_sequences_ = 0;
};

}  // namespace test_support
