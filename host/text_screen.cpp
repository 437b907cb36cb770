/*
 * Takes the text page on display out of a machine and draws it as one colour number a pixel.
 * text_screen() copies the registers that decide the colours but leaves the cells as a view, not a
 * copy. draw_text_screen() then works from that TextScreen and the ROM font alone, without the
 * machine.
 */
#include "host/text_screen.h"

#include <algorithm>
#include <array>

#include "pc/virtual/machine.h"
#include "pc/virtual/rom_font.h"

namespace host {

namespace {
constexpr std::size_t palette_registers = 16;
constexpr std::size_t mode_control = 0x10;
constexpr std::size_t colour_select = 0x14;
constexpr std::uint8_t blink_enable = 0x08;
constexpr std::size_t cell_bytes = 2;
}  // namespace

bool shows_text(pc::Machine& machine) {
  return machine.video_bios().mode() == pc::VideoMode::text_80x25;
}

TextScreen text_screen(pc::Machine& machine) {
  if (!shows_text(machine)) {
    return {};
  }
  const pc::VideoBios& bios = machine.video_bios();
  const int rows = bios.rows();
  const std::uint8_t page = machine.bios_data().read8(pc::bda::active_page);
  const std::size_t first = bios.page_offset(page);
  const std::size_t bytes = static_cast<std::size_t>(rows) * pc::text_columns * cell_bytes;
  const auto memory = machine.text_memory();
  // A page whose rows would run past the end of text memory gives an empty screen; 50 rows need
  // 8000 bytes.
  if (first + bytes > memory.size()) {
    return {};
  }
  const pc::AttributeController& attributes = machine.attributes();
  TextScreen screen{.cells = std::span<const std::uint8_t>(memory).subspan(first, bytes),
                    .rows = rows};
  for (std::size_t i = 0; i < palette_registers; ++i) {
    screen.palette[i] = attributes.reg(i);
  }
  screen.blink = (attributes.reg(mode_control) & blink_enable) != 0;
  screen.colour_select = attributes.reg(colour_select);
  return screen;
}

std::uint8_t text_colour_entry(const TextScreen& screen, unsigned colour) {
  const std::uint8_t six_bits = screen.palette[colour & 0x0Fu] & 0x3F;
  // Colour select bits 2 and 3 become bits 6 and 7: with 0x04 there and 0x14 in the palette
  // register, the entry is 0x54.
  return static_cast<std::uint8_t>((screen.colour_select & 0x0C) << 4 | six_bits);
}

void draw_text_screen(const TextScreen& screen, std::span<std::uint8_t, text_picture_bytes> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // The clamp keeps the division below from zero and the picture within its 400 lines, 50 rows of
  // 8.
  const int rows = std::clamp(screen.rows, 1, 50);
  // Too few cells, as in an empty TextScreen, leave the whole picture at colour number 0.
  if (screen.cells.size() < static_cast<std::size_t>(rows) * pc::text_columns * cell_bytes) {
    return;
  }
  // 25 rows get 400 / 25 = 16 lines each, 50 rows get 8.
  const int glyph_height = text_picture_height / rows >= 16 ? 16 : 8;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < pc::text_columns; ++column) {
      const auto cell = static_cast<std::size_t>(row * pc::text_columns + column) * cell_bytes;
      const std::uint8_t character = screen.cells[cell];
      const std::uint8_t attribute = screen.cells[cell + 1];
      const std::uint8_t fore = text_colour_entry(screen, attribute & 0x0Fu);
      // Attribute 0x9E has background 1 with blinking on, and 9 with it off, when bit 7 belongs to
      // the colour.
      const std::uint8_t back =
          text_colour_entry(screen, (attribute >> 4) & (screen.blink ? 0x07u : 0x0Fu));
      const std::span<const std::uint8_t> glyph = pc::glyph(character, glyph_height);
      for (int y = 0; y < glyph_height; ++y) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        const std::size_t line =
            static_cast<std::size_t>(row * glyph_height + y) * text_picture_width +
            static_cast<std::size_t>(column) * 8;
        for (int x = 0; x < 8; ++x) {
          // The glyph's top bit is its leftmost pixel.
          out[line + static_cast<std::size_t>(x)] = (bits & (0x80 >> x)) != 0 ? fore : back;
        }
      }
    }
  }
}

}  // namespace host
