// The two video modes the PC is used in, and the shape of mode 0x13's
// picture in video memory: one byte a pixel, row after row from A000:0000.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

enum class VideoMode : std::uint8_t { text_80x25 = 0x03, graphics_320x200 = 0x13 };

inline constexpr int graphics_width = 320;
inline constexpr int graphics_height = 200;
inline constexpr std::size_t graphics_bytes = std::size_t{graphics_width} * graphics_height;

// Text: cells of a character and its attribute (background in the high
// nibble, foreground in the low) at B800:0000, 80 columns; 25 rows of 8 x
// 16 glyphs, or 50 of 8 x 8 once the 8 x 8 font is loaded. Mode 0x13 has a
// 40 x 25 grid of 8 x 8 cells for the BIOS's characters.
inline constexpr std::uint16_t text_segment = 0xB800;
inline constexpr std::size_t text_memory_bytes = 32768;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr int graphics_text_columns = 40;
inline constexpr int graphics_text_rows = 25;
inline constexpr std::uint8_t default_attribute = 0x07;  // light grey on black

}  // namespace pc
