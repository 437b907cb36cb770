#include "toolkit/draw.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/vga.h"

namespace toolkit {

void draw_line(int start_x, int start_y, int end_x, int end_y, int colour) {
  const int dx = end_x - start_x;
  const int dy = end_y - start_y;
  const int step_x = dx < 0 ? -1 : 1;
  const int step_y = dy < 0 ? -1 : 1;
  const int count_x = std::abs(dx) + 1;
  const int count_y = std::abs(dy) + 1;
  const bool x_major = count_x >= count_y;  // a tie goes to x
  const int major = x_major ? count_x : count_y;
  const int minor = x_major ? count_y : count_x;
  int error = major - minor / 2 - 1;
  int x = start_x;
  int y = start_y;
  for (int i = 0; i < major; ++i) {
    error -= minor;
    put_pixel(x, y, colour);
    if (error >= 0) {
      (x_major ? x : y) += x_major ? step_x : step_y;
    } else {
      x += step_x;
      y += step_y;
      error += major;
    }
  }
}

void draw_circle(int centre_x, int centre_y, int radius, int colour) {
  const auto r = static_cast<std::uint8_t>(radius & 0xFF);
  if (r == 0) {
    return;
  }
  int a = 0;
  int b = r;
  // The decision term and its two steps are 8-bit values.
  auto d = static_cast<std::uint8_t>(r + 2);
  while (a <= b) {
    put_pixel(centre_x + a, centre_y + b, colour);
    put_pixel(centre_x + b, centre_y + a, colour);
    put_pixel(centre_x - a, centre_y - b, colour);
    put_pixel(centre_x - b, centre_y - a, colour);
    put_pixel(centre_x - a, centre_y + b, colour);
    put_pixel(centre_x - b, centre_y + a, colour);
    put_pixel(centre_x + a, centre_y - b, colour);
    put_pixel(centre_x + b, centre_y - a, colour);
    const auto step_a = static_cast<std::uint8_t>(2 * a + 3);
    const auto t = static_cast<std::uint8_t>(d - step_a);
    if (d > step_a) {
      d = t;
    } else {
      d = static_cast<std::uint8_t>(t + static_cast<std::uint8_t>(2 * b - 2));
      --b;
    }
    ++a;
  }
}

void fill_rect(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height,
               int colour) {
  if (x > screen_width - 1 || width == 0 || height == 0 || y > screen_height - 1) {
    return;
  }
  const auto room_x = static_cast<std::uint16_t>(screen_width - 1 - x);
  const auto room_y = static_cast<std::uint16_t>(screen_height - 1 - y);
  if (width > room_x) {
    width = room_x;
  }
  if (height > room_y) {
    height = room_y;
  }
  // Wholly left of or above the page (16-bit sums).
  if (static_cast<std::int16_t>(x + width) < 0 || static_cast<std::int16_t>(y + height) < 0) {
    return;
  }
  if (x < 0) {
    width = static_cast<std::uint16_t>(x + width);
    x = 0;
  }
  if (y < 0) {
    height = static_cast<std::uint16_t>(y + height);
    y = 0;
  }
  if (width == 0 || height == 0) {
    return;
  }
  // Column x itself is not filled: the row runs from x + 1 to x + width.
  const auto value = static_cast<std::uint8_t>(colour & 0xFF);
  for (int row = y; row < y + height; ++row) {
    const auto start = static_cast<std::size_t>(row * screen_width + x + 1);
    std::memset(&draw_page[start], value, width);
  }
}

}  // namespace toolkit
