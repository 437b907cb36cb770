/*
 * Plays terminal output into a grid of cells so that tests can look at the resulting picture.
 * apply() splits the bytes into control characters, escape sequences and UTF-8 characters; csi()
 * moves the cursor, clears or changes colours, and put() writes a character in the colours then
 * current. Cursor, colours and counts carry over from one apply() to the next.
 */
#include "tests/support/terminal_grid.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace {

std::vector<int> numbers_of(std::string_view parameters) {
  // Starts with one 0 so that numbers[0] exists even for an empty string. An omitted number also
  // gives 0: "2;;5" becomes 2, 0, 5.
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    return 3;
  }
  return 4;
}

}  // namespace

TerminalGrid::TerminalGrid(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

const GridCell& TerminalGrid::at(int column, int row) const {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
    throw std::out_of_range("no such cell");
  }
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void TerminalGrid::clear_counts() {
  characters_ = 0;
  colour_sequences_ = 0;
}

std::string TerminalGrid::row_text(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    text += at(column, row).text;
  }
  return text;
}

void TerminalGrid::apply(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
        ++end;
      }
      // A sequence has to arrive whole in one call: one cut off at the end is dropped, not kept
      // for the next.
      if (end == bytes.size()) {
        return;
      }
      csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (c == '\n') {
      ++row_;
      column_ = 0;
      ++i;
    } else if (c == '\r') {
      column_ = 0;
      ++i;
    } else if (c < 0x20) {
      ++i;
    } else {
      // The min keeps a character cut off at the end within the bytes.
      const std::size_t length = std::min(utf8_length(c), bytes.size() - i);
      put(bytes.substr(i, length));
      i += length;
    }
  }
}

void TerminalGrid::csi(std::string_view parameters, char final_byte) {
  const std::vector<int> numbers = numbers_of(parameters);
  switch (final_byte) {
    case 'H':
      // Positions in the sequence count from 1, and 0 or a missing number means 1: "5;10H" is row
      // 4, column 9 here.
      row_ = std::max(numbers[0], 1) - 1;
      column_ = (numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1;
      break;
    case 'C': column_ += std::max(numbers[0], 1); break;
    case 'J':
      if (numbers[0] == 2) {
        std::fill(cells_.begin(), cells_.end(), GridCell{" ", {}, background_});
      }
      break;
    case 'm':
      ++colour_sequences_;
      sgr(numbers);
      break;
    default: break;
  }
}

void TerminalGrid::sgr(const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    CellColour* target = nullptr;
    if (p[i] == 38) {
      target = &foreground_;
    } else if (p[i] == 48) {
      target = &background_;
    }
    if (target != nullptr && i + 1 < p.size()) {
      if (p[i + 1] == 2 && i + 4 < p.size()) {
        *target =
            CellColour::rgb(static_cast<std::uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]));
        // Steps over the colour's own numbers; in "38;2;255;0;0" the zeros would otherwise be read
        // as resets.
        i += 4;
      } else if (p[i + 1] == 5 && i + 2 < p.size()) {
        *target = CellColour::indexed(static_cast<std::uint32_t>(p[i + 2]));
        i += 2;
      }
    } else if (p[i] == 0) {
      foreground_ = {};
      background_ = {};
    } else if (p[i] == 39) {
      foreground_ = {};
    } else if (p[i] == 49) {
      background_ = {};
    }
  }
}

void TerminalGrid::put(std::string_view character) {
  ++characters_;
  // Nothing wraps: a character beyond the edge is counted and moves the column, but is not stored.
  if (row_ < rows_ && column_ < columns_) {
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] =
        GridCell{std::string(character), foreground_, background_};
  }
  ++column_;
}

}  // namespace test_support
