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

namespace {

// The largest size in the shape of `logical` within `room` (at least a
// pixel each way).
Size shaped_within(Size room, Size logical) {
  const std::int64_t by_height =
      std::int64_t{std::max(room.height, 1)} * logical.width / logical.height;
  const int width = static_cast<int>(std::min<std::int64_t>(std::max(room.width, 1), by_height));
  const int height = static_cast<int>(std::int64_t{width} * logical.height / logical.width);
  return {std::max(width, 1), std::max(height, 1)};
}

}  // namespace

Size fitting_size(Size usable, Size logical) {
  if (usable.width <= 0 || usable.height <= decoration_allowance) {
    return logical;
  }
  return shaped_within({usable.width, usable.height - decoration_allowance}, logical);
}

PictureLayout fit_picture(Size window, Size logical, ScaleMode mode) {
  const int whole = std::min(window.width / logical.width, window.height / logical.height);
  PictureLayout layout{.logical = logical};
  if (whole >= 1 && mode == ScaleMode::whole) {
    layout.width = logical.width * whole;
    layout.height = logical.height * whole;
  } else {
    const Size shaped = shaped_within(window, logical);
    layout.width = shaped.width;
    layout.height = shaped.height;
  }
  layout.scale = std::max(1, whole);
  layout.left = (window.width - layout.width) / 2;
  layout.top = (window.height - layout.height) / 2;
  return layout;
}

LogicalPoint logical_point(int window_x, int window_y, const PictureLayout& layout) {
  // Rounded towards minus infinity, so that a point just left of or above
  // the picture stays outside it.
  const auto floor_div = [](std::int64_t a, std::int64_t b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
  };
  return {floor_div(std::int64_t{window_x - layout.left} * layout.logical.width,
                    std::max(layout.width, 1)),
          floor_div(std::int64_t{window_y - layout.top} * layout.logical.height,
                    std::max(layout.height, 1))};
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
