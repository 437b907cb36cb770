/*
 * Places the inspector's column at the window's right edge, fits the picture into the width left
 * over, paints a view into the column and maps a window point back to a view pixel. Painting and
 * pointing divide by the same scale from the same left edge, so a point names the pixel painted
 * there. Nothing is kept between calls.
 */
#include "host/desktop/window/window_panel.h"

#include <algorithm>

namespace host {

PanelLayout panel_layout(Size window, Size logical) {
  PanelLayout p;
  // A scale of 5 halves to 2, making the column 784 pixels wide; a scale of 1 would halve to 0,
  // which later divides.
  p.scale = std::max(1, fit_picture(window, logical).scale / 2);
  p.width = panel_view_width * p.scale;
  p.left = window.width - p.width;
  return p;
}

PictureLayout picture_beside_panel(Size window, Size logical, ScaleMode mode) {
  const PanelLayout panel = panel_layout(window, logical);
  return fit_picture({std::max(window.width - panel.width, 1), window.height}, logical, mode);
}

void draw_panel(const PanelPicture& view, const PanelLayout& layout, ChannelShifts shifts,
                const PixelTarget& target) {
  // A window narrower than the column gives a negative left (300 - 392 = -92), which must not
  // index the row.
  const int first = std::max(layout.left, 0);
  const int last = std::min(layout.left + layout.width, target.width);
  const std::size_t expected = 3 * static_cast<std::size_t>(std::max(view.width, 0)) *
                               static_cast<std::size_t>(std::max(view.height, 0));
  // A view whose bytes do not match its size is painted black, so no index runs past rgb.
  const bool drawable = view.rgb.size() == expected;
  for (int y = 0; y < target.height; ++y) {
    const auto row =
        target.pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch),
                              static_cast<std::size_t>(target.width));
    const int view_y = y / layout.scale;
    for (int x = first; x < last; ++x) {
      const int view_x = (x - layout.left) / layout.scale;
      std::uint32_t value = 0;
      if (drawable && view_x < view.width && view_y < view.height) {
        const std::size_t at =
            3 * (static_cast<std::size_t>(view_y) * static_cast<std::size_t>(view.width) +
                 static_cast<std::size_t>(view_x));
        value = (std::uint32_t{view.rgb[at]} << shifts.red) |
                (std::uint32_t{view.rgb[at + 1]} << shifts.green) |
                (std::uint32_t{view.rgb[at + 2]} << shifts.blue);
      }
      row[static_cast<std::size_t>(x)] = value;
    }
  }
}

bool panel_point(int x, int y, const PanelLayout& layout, const PanelPicture& view, int& view_x,
                 int& view_y) {
  // Tested before dividing, which rounds toward zero: at scale 2, one pixel left of the column
  // would give -1 / 2 = 0.
  if (x < layout.left || y < 0) {
    return false;
  }
  view_x = (x - layout.left) / layout.scale;
  view_y = y / layout.scale;
  return view_x < view.width && view_y < view.height;
}

}  // namespace host
