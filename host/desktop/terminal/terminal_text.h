// Text mode on a terminal: each cell as the character it holds (code page
// 437 in UTF-8) in its foreground and background colours, the terminal's
// own glyphs standing in for the ROM's. The screen's 80 columns and 25 or 50
// rows are centred in a larger terminal and cut to a smaller one.
//
//   ESC [ row ; column H                          to a row's first cell
//   ESC [ 38;2;r;g;b ; 48;2;r;g;b m  (or 38;5;n)  a run's colours
//
// A frame is sent whole, and only when the cells, the colours or the
// terminal's size changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/desktop/terminal/terminal_screen.h"
#include "host/text_screen.h"

namespace host {

class TerminalText {
 public:
  explicit TerminalText(TerminalColours colours) : colours_(colours) {}

  // The terminal's size; the next frame is sent whatever it holds.
  void resize(TerminalSize size);

  // The bytes that show `screen` with the DAC's 768 levels; empty when the
  // terminal shows it already. Valid until the next call.
  [[nodiscard]] std::string_view frame(const TextScreen& screen, std::span<const std::uint8_t> dac);

 private:
  [[nodiscard]] std::uint32_t colour(const TextScreen& screen, std::span<const std::uint8_t> dac,
                                     unsigned text_colour) const;

  TerminalColours colours_;
  TerminalSize size_;
  bool fresh_ = true;
  std::string shown_;  // the last frame's bytes, to know when nothing changed
  std::string out_;
};

}  // namespace host
