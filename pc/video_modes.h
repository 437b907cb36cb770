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

}  // namespace pc
