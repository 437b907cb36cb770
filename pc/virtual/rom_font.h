// The character set of the video BIOS's ROM: code page 437's 256
// characters in an 8 x 8 cell (mode 0x13's text, and the font a program
// loads for 50 text rows) and an 8 x 16 cell (text mode's own). A glyph is
// its rows top to bottom, one byte each, the leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {

inline constexpr int glyph_width = 8;

extern const std::array<std::uint8_t, 256 * 8> rom_font_8x8;
extern const std::array<std::uint8_t, 256 * 16> rom_font_8x16;

// The rows of `character` in the font of `height` (8 or 16) rows.
[[nodiscard]] inline std::span<const std::uint8_t> glyph(std::uint8_t character, int height) {
  const auto rows = static_cast<std::size_t>(height);
  const std::span<const std::uint8_t> font = height == 8
                                                 ? std::span<const std::uint8_t>(rom_font_8x8)
                                                 : std::span<const std::uint8_t>(rom_font_8x16);
  return font.subspan(character * rows, rows);
}

}  // namespace pc
