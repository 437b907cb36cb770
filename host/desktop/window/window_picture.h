// The picture as the window shows it, drawn by the front end itself into the
// window's own pixels: each of the 320 x 200 colour numbers through the DAC,
// nearest-neighbour at a whole scale (the 200 rows spread over 240 for the
// 4:3 shape), black around it, and optionally the scanlines of a CRT. Plain
// arithmetic over plain pixels, so it is tested without a display; it never
// touches video memory, so screenshots and recordings never see any of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/desktop/window/window_geometry.h"

namespace host {

// 32-bit pixels, `pitch` of them from the start of one row to the next.
struct PixelTarget {
  std::span<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// What a colour number looks like: its pixel value, and the value of the
// darker second line of a scanned row.
struct ColourTable {
  std::array<std::uint32_t, 256> bright{};
  std::array<std::uint32_t, 256> dark{};
};

// The second line of a scanned row keeps this share of each channel.
inline constexpr unsigned scanline_share_eighths = 5;

// The `bright` channel value as the darker line shows it.
[[nodiscard]] constexpr std::uint8_t scanline_level(std::uint8_t level) {
  return static_cast<std::uint8_t>(level * scanline_share_eighths / 8);
}

struct PictureStyle {
  bool aspect = false;     // 320 x 240: the shape a CRT gave mode 0x13
  bool scanlines = false;  // each row as two lines of the VGA's 400-line scan, the second darker
};

// Scanlines show only where a row has two lines or more to be split into.
[[nodiscard]] constexpr bool scanlines_shown(const PictureLayout& layout, bool scanlines) {
  return scanlines && layout.scale >= 2;
}

// Draws `pixels` (64000 colour numbers, row by row) into the whole target,
// laid out by `layout`, the rest black.
void draw_picture(std::span<const std::uint8_t> pixels, const ColourTable& colours,
                  const PictureLayout& layout, PictureStyle style, const PixelTarget& target);

// Draws a text screen's 640 x 400 colour numbers (host/text_screen.h) over
// the same place: its 400 lines are the VGA's scan lines, its columns two to
// each of mode 0x13's; nearest neighbour where the scale is not even. No
// scanlines: text mode draws every line.
void draw_text_picture(std::span<const std::uint8_t> pixels, const ColourTable& colours,
                       const PictureLayout& layout, const PixelTarget& target);

// Fills the whole target with `value`.
void fill_target(const PixelTarget& target, std::uint32_t value);

}  // namespace host
