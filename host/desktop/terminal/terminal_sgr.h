// The numbers and colours of the escape sequences the terminal front end
// sends, written straight into its output without formatting through a
// stream: the picture's cells and text mode's share them.
//
//   38;2;r;g;b  (48;2;... for the background)   a colour exactly
//   38;5;n      (48;5;n)                        an entry of xterm's 256
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/desktop/terminal/terminal_screen.h"

namespace host {

// `value` in decimal.
inline void append_number(std::string& out, unsigned value) {
  std::array<char, 10> digits{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    out.push_back(digits[--count]);
  }
}

// The parameters that set the foreground (or background) to `colour`:
// 0xRRGGBB for exact colours, an xterm entry for xterm's 256.
inline void append_colour(std::string& out, TerminalColours colours, bool foreground,
                          std::uint32_t colour) {
  out.append(foreground ? "38;" : "48;");
  if (colours == TerminalColours::xterm_256) {
    out.append("5;");
    append_number(out, colour);
    return;
  }
  out.append("2;");
  append_number(out, colour >> 16);
  out.push_back(';');
  append_number(out, colour >> 8 & 0xFF);
  out.push_back(';');
  append_number(out, colour & 0xFF);
}

}  // namespace host
