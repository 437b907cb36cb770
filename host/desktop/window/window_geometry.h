// The window's arithmetic, apart from SDL: the picture's logical size, the
// default scale and the mouse driver's view of a point in the picture.
#pragma once

#include <cstdint>

#include "pc/video_modes.h"

namespace host {

struct Size {
  int width = 0;
  int height = 0;
};

// Mode 0x13's pixels.
inline constexpr Size picture_size{pc::graphics_width, pc::graphics_height};

// What the renderer lays out: 320 x 200, or with `aspect` 320 x 240, the
// 4:3 shape a CRT gave the mode.
[[nodiscard]] Size logical_size(bool aspect);

// The largest whole scale whose window, with room for its title bar, fits
// the `usable` part of the display; never below 2.
[[nodiscard]] int default_scale(Size usable, Size logical);

// Where the picture goes in a window of `window` pixels: the largest whole
// scale of `logical` that fits (at least 1), centred; with a window smaller
// than the picture, left or top are negative and the edges are cut.
struct PictureLayout {
  int scale = 1;
  int left = 0;
  int top = 0;
  int width = 0;   // logical.width * scale
  int height = 0;  // logical.height * scale
};
[[nodiscard]] PictureLayout fit_picture(Size window, Size logical);

// A point of the window in the picture's logical coordinates (outside the
// picture: beyond its edges, for driver_point to clamp).
struct LogicalPoint {
  int x = 0;
  int y = 0;
};
[[nodiscard]] LogicalPoint logical_point(int window_x, int window_y, const PictureLayout& layout);

struct DriverPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// A point in logical coordinates (outside the picture: clamped to its edge)
// in the mouse driver's 640 x 200 coordinates of mode 0x13.
[[nodiscard]] DriverPoint driver_point(int logical_x, int logical_y, Size logical);

}  // namespace host
