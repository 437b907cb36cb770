/*
 * Renders a text-mode screen as one self-contained string of escape sequences and characters, and
 * hands it out only if it differs from the last one sent. Each frame is built in full, starting
 * from unknown colours and ending with a reset, so no cursor or colour state carries over between
 * calls. A resize makes the next frame clear the terminal and go out regardless.
 */
#include "host/desktop/terminal/terminal_text.h"

#include <algorithm>

#include "host/cp437.h"
#include "host/desktop/terminal/terminal_sgr.h"
#include "host/desktop/terminal/xterm_colours.h"
#include "host/palette_widening.h"

namespace host {

namespace {
constexpr std::size_t cell_bytes = 2;
}  // namespace

void TerminalText::resize(TerminalSize size) {
  size_ = size;
  fresh_ = true;
}

std::uint32_t TerminalText::colour(const TextScreen& screen, std::span<const std::uint8_t> dac,
                                   unsigned text_colour) const {
  const std::size_t entry = text_colour_entry(screen, text_colour);
  const std::uint32_t rgb = std::uint32_t{widen_level(dac[3 * entry])} << 16 |
                            std::uint32_t{widen_level(dac[3 * entry + 1])} << 8 |
                            widen_level(dac[3 * entry + 2]);
  return colours_ == TerminalColours::xterm_256 ? nearest_xterm_colour(rgb) : rgb;
}

std::string_view TerminalText::frame(const TextScreen& screen, std::span<const std::uint8_t> dac) {
  // Only rows wholly present in the cells count: at 80 columns of 2 bytes, 8000 bytes hold 50
  // rows.
  const int rows = std::min(
      screen.rows, static_cast<int>(screen.cells.size() / (pc::text_columns * cell_bytes)));
  // Leaving here keeps fresh_ as it was, so a pending clear still happens with the next usable
  // frame.
  if (dac.size() < 768 || rows <= 0 || size_.columns <= 0 || size_.rows <= 0) {
    return {};
  }
  const int columns_shown = std::min(pc::text_columns, size_.columns);
  const int rows_shown = std::min(rows, size_.rows);
  const int left = std::max(0, (size_.columns - pc::text_columns) / 2);
  const int top = std::max(0, (size_.rows - rows) / 2);
  out_.clear();
  if (fresh_) {
    // Centring may have moved with the size, and cells outside the new area would otherwise keep
    // old text.
    out_.append("\x1b[0m\x1b[2J");
  }
  bool set = false;
  std::uint32_t fore_set = 0;
  std::uint32_t back_set = 0;
  for (int row = 0; row < rows_shown; ++row) {
    // Every row is positioned explicitly, so nothing depends on how the terminal wraps a full
    // line.
    out_.append("\x1b[");
    append_number(out_, static_cast<unsigned>(top + row + 1));
    out_.push_back(';');
    append_number(out_, static_cast<unsigned>(left + 1));
    out_.push_back('H');
    for (int column = 0; column < columns_shown; ++column) {
      const auto at = static_cast<std::size_t>(row * pc::text_columns + column) * cell_bytes;
      const std::uint8_t attribute = screen.cells[at + 1];
      const std::uint32_t fore = colour(screen, dac, attribute & 0x0Fu);
      // With blinking on, the attribute's top bit is not part of the background: 0x9E gives
      // foreground 14 on background 1, or on 9 with blinking off.
      const std::uint32_t back =
          colour(screen, dac, (attribute >> 4) & (screen.blink ? 0x07u : 0x0Fu));
      if (!set || fore != fore_set || back != back_set) {
        out_.append("\x1b[");
        append_colour(out_, colours_, true, fore);
        out_.push_back(';');
        append_colour(out_, colours_, false, back);
        out_.push_back('m');
        set = true;
        fore_set = fore;
        back_set = back;
      }
      out_.append(cp437_utf8(screen.cells[at]));
    }
  }
  out_.append("\x1b[0m");
  if (!fresh_ && out_ == shown_) {
    return {};
  }
  fresh_ = false;
  shown_ = out_;
  return out_;
}

}  // namespace host
