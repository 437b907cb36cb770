#include "effects/blur_window.h"

#include <algorithm>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace effects {

namespace {

// The 3 x 3 window as palette entries, by position.
struct Window {
  const Rgb6* upper_left;
  const Rgb6* upper;
  const Rgb6* upper_right;
  const Rgb6* left;
  const Rgb6* centre;
  const Rgb6* right;
  const Rgb6* lower_left;
  const Rgb6* lower;
  const Rgb6* lower_right;
};

// Each read turns into its palette entry once, when it enters the window.
const Rgb6* entry_at(int x, int y) {
  return &Palette[toolkit::get_pixel(x, y)];
}

std::uint8_t blurred(const Window& w, std::uint8_t Rgb6::*level) {
  const auto at = [level](const Rgb6* p) { return unsigned{p->*level}; };
  const unsigned sum =
      4 * at(w.centre) + 2 * (at(w.upper) + at(w.left) + at(w.right) + at(w.lower)) +
      (at(w.upper_left) + at(w.upper_right) + at(w.lower_left) + at(w.lower_right));
  return static_cast<std::uint8_t>(sum >> 4);
}

}  // namespace

void blur_window(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                 std::uint16_t dest_x, std::uint16_t dest_y) {
  // Outputs right of or below the page are dropped, and reads leave nothing
  // behind, so the source columns and rows whose outputs land there are not
  // worked out: a rectangle of any size costs no more than its part of the
  // page, and every pixel written is what the whole loop would write.
  const int end_x = std::min<int>(x1, x0 + toolkit::screen_width - dest_x);
  const int end_y = std::min<int>(y1, y0 + toolkit::screen_height - dest_y);
  for (int y = y0; y < end_y; ++y) {
    const int out_y = dest_y + y - y0;
    Window w{entry_at(x0 - 1, y - 1), entry_at(x0, y - 1), entry_at(x0 + 1, y - 1),
             entry_at(x0 - 1, y),     entry_at(x0, y),     entry_at(x0 + 1, y),
             entry_at(x0 - 1, y + 1), entry_at(x0, y + 1), entry_at(x0 + 1, y + 1)};
    for (int x = x0; x < end_x; ++x) {
      const std::uint8_t colour = colour::nearest_colour_bucketed(
          Palette, blurred(w, &Rgb6::red), blurred(w, &Rgb6::green), blurred(w, &Rgb6::blue));
      toolkit::put_pixel(dest_x + x - x0, out_y, colour);
      if (x + 1 == end_x) {
        break;
      }
      w.upper_left = w.upper;
      w.upper = w.upper_right;
      w.left = w.centre;
      w.centre = w.right;
      w.lower_left = w.lower;
      w.lower = w.lower_right;
      w.upper_right = entry_at(x + 2, y - 1);
      w.right = entry_at(x + 2, y);
      w.lower_right = entry_at(x + 2, y + 1);
    }
  }
}

}  // namespace effects
