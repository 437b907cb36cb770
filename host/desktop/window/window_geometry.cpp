#include "host/desktop/window/window_geometry.h"

#include <algorithm>

namespace host {

namespace {
constexpr int aspect_height = 240;
// A window manager adds a title bar and borders the usable area does not
// count; leave them this much.
constexpr int decoration_allowance = 48;
constexpr int minimum_scale = 2;
constexpr int driver_units_per_column = 2;
}  // namespace

Size logical_size(bool aspect) {
  return aspect ? Size{picture_size.width, aspect_height} : picture_size;
}

int default_scale(Size usable, Size logical) {
  const int by_width = usable.width / logical.width;
  const int by_height = (usable.height - decoration_allowance) / logical.height;
  return std::max(minimum_scale, std::min(by_width, by_height));
}

PictureLayout fit_picture(Size window, Size logical) {
  const int scale =
      std::max(1, std::min(window.width / logical.width, window.height / logical.height));
  PictureLayout layout{.scale = scale,
                       .left = 0,
                       .top = 0,
                       .width = logical.width * scale,
                       .height = logical.height * scale};
  layout.left = (window.width - layout.width) / 2;
  layout.top = (window.height - layout.height) / 2;
  return layout;
}

LogicalPoint logical_point(int window_x, int window_y, const PictureLayout& layout) {
  // Rounded towards minus infinity, so that a point just left of or above
  // the picture stays outside it.
  const auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  return {floor_div(window_x - layout.left, layout.scale),
          floor_div(window_y - layout.top, layout.scale)};
}

DriverPoint driver_point(int logical_x, int logical_y, Size logical) {
  const int column = std::clamp(logical_x, 0, logical.width - 1);
  const int line = std::clamp(logical_y, 0, logical.height - 1);
  // With --aspect the picture's 200 rows are spread over 240 logical ones.
  const int row = line * picture_size.height / logical.height;
  return {static_cast<std::int16_t>(column * driver_units_per_column),
          static_cast<std::int16_t>(row)};
}

}  // namespace host
