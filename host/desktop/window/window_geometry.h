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

// How the picture fills a window: at whole scales only (every pixel of the
// picture the same size, sharp), or at any size that keeps its shape
// (--any-scale: nearest neighbour, some columns and rows a pixel wider than
// others).
enum class ScaleMode : std::uint8_t { whole, any };

// The largest window in the picture's shape that fits the `usable` part of
// the display with room for its title bar, at any scale; the picture itself
// when the display's size is not known.
[[nodiscard]] Size fitting_size(Size usable, Size logical);

// Where the picture goes in a window of `window` pixels, centred: the
// largest whole scale of `logical` that fits, or with ScaleMode::any the
// largest size in its shape. A window smaller than the picture shows it
// scaled down to fit, in either mode. `scale` is the whole part of the scale
// (at least 1), for what is drawn over the picture.
struct PictureLayout {
  int scale = 1;
  int left = 0;
  int top = 0;
  int width = 0;   // logical.width * scale at a whole scale
  int height = 0;  // logical.height * scale at a whole scale
  Size logical = picture_size;
};
[[nodiscard]] PictureLayout fit_picture(Size window, Size logical,
                                        ScaleMode mode = ScaleMode::whole);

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
