// Text mode as a VGA shows it: the cells of the page on display, each an 8
// pixel wide glyph of the ROM font (16 lines, or 8 once the 8 x 8 font is
// loaded: 25 or 50 rows on the same 400 lines), in the colours its
// attribute picks through the attribute controller's palette registers.
//
//   attribute bits  0..3 foreground, 4..6 background, 7 blink, or with
//                   blinking off (mode control bit 3 clear) the background's
//                   bright bit
//
// The colour number of a pixel is the DAC entry the palette register
// gives (the colour select register's bits 2..3 above its six bits), so a
// text picture goes through the DAC like a mode 0x13 one. Blinking
// characters are shown in their "on" phase and the cursor is not drawn:
// every screenshot of the same screen is the same picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/video_modes.h"

namespace pc {
class Machine;
}

namespace host {

inline constexpr int text_picture_width = pc::text_columns * 8;  // 640
inline constexpr int text_picture_height = 400;
inline constexpr std::size_t text_picture_bytes =
    std::size_t{text_picture_width} * text_picture_height;

// What a text screen is made of, as a machine holds it.
struct TextScreen {
  std::span<const std::uint8_t> cells;     // rows x 80 cells: character, attribute
  int rows = pc::text_rows;                // 25, or 50
  std::array<std::uint8_t, 16> palette{};  // the palette registers
  bool blink = true;                       // mode control bit 3
  std::uint8_t colour_select = 0;          // register 0x14
};

// The machine's text page on display; empty cells outside text mode.
[[nodiscard]] TextScreen text_screen(pc::Machine& machine);

// True when the machine shows text (mode 0x03), not mode 0x13's pixels.
[[nodiscard]] bool shows_text(pc::Machine& machine);

// The 640 x 400 colour numbers of `screen`.
void draw_text_screen(const TextScreen& screen, std::span<std::uint8_t, text_picture_bytes> out);

// The DAC entry text colour `colour` (0..15) shows.
[[nodiscard]] std::uint8_t text_colour_entry(const TextScreen& screen, unsigned colour);

}  // namespace host
