// The inspector's panel beside the picture (F6): one view of the frame on
// screen, at the right edge of the window, top-aligned, each of its pixels
// scale x scale, the scale half the whole window's picture scale (at least
// 1). The picture keeps its own whole scale in the rest of the window. Both
// are the window's pixels only: video memory, screenshots and recordings
// never hold the panel.
#pragma once

#include <cstdint>
#include <span>

#include "host/desktop/window/window_geometry.h"
#include "host/desktop/window/window_picture.h"

namespace host {

// Every view gets the column of the widest, so the picture stays put while
// the views change.
inline constexpr int panel_view_width = 392;

struct PanelLayout {
  int scale = 1;
  int left = 0;
  int width = 0;  // panel_view_width * scale
};

// The panel's place in a window of `window` pixels, and the picture's in
// what is left of it.
[[nodiscard]] PanelLayout panel_layout(Size window, Size logical);
[[nodiscard]] PictureLayout picture_beside_panel(Size window, Size logical,
                                                 ScaleMode mode = ScaleMode::whole);

// Where a colour's channels go in a 32-bit pixel.
struct ChannelShifts {
  int red = 16;
  int green = 8;
  int blue = 0;
};

// A view: width x height pixels of three bytes.
struct PanelPicture {
  std::span<const std::uint8_t> rgb;
  int width = 0;
  int height = 0;
};

// Draws `view` into the panel's column of the target (black around it).
void draw_panel(const PanelPicture& view, const PanelLayout& layout, ChannelShifts shifts,
                const PixelTarget& target);

// The view's pixel under point (x, y) of the window; false off the view.
[[nodiscard]] bool panel_point(int x, int y, const PanelLayout& layout, const PanelPicture& view,
                               int& view_x, int& view_y);

}  // namespace host
