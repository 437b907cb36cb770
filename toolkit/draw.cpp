#include "toolkit/draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "toolkit/vga.h"

namespace toolkit {

namespace {

// Between two int points a line has up to 2^32 pixels: its counts, its error
// and its coordinates are held in 64 bits, where none of them can overflow.
using Wide = std::int64_t;
using WideUnsigned = std::uint64_t;

Wide magnitude(Wide v) {
  return v < 0 ? -v : v;
}

// Where the walk stands before its step `k`: how many minor steps it has taken
// and its error, worked out at once instead of by k steps. The walk keeps its
// error in 0 .. major - 1 (it starts there, and a step that takes it below 0
// adds major back), so after k steps with n minor ones it is
// first_error - k * minor + n * major, the one value of that form in range.
// k * minor < 2^64 since k < major <= 2^32 and minor <= major.
struct WalkState {
  Wide minor_steps;
  Wide error;
};

WalkState walk_state_at(Wide k, Wide major, Wide minor, Wide first_error) {
  const WideUnsigned taken = static_cast<WideUnsigned>(k) * static_cast<WideUnsigned>(minor);
  const auto start = static_cast<WideUnsigned>(first_error);
  if (taken <= start) {
    return {0, static_cast<Wide>(start - taken)};
  }
  const WideUnsigned behind = taken - start;
  const auto m = static_cast<WideUnsigned>(major);
  const WideUnsigned steps = (behind - 1) / m + 1;  // ceil(behind / major)
  return {static_cast<Wide>(steps), static_cast<Wide>(steps * m - behind)};
}

}  // namespace

// The walk is the one of a line of any length; only its steps whose major
// coordinate lies on the page are taken, and a line that misses the page takes
// none. So the pixels drawn are exactly those of the whole walk that fall on
// the page, in at most 320 steps.
void draw_line(int start_x, int start_y, int end_x, int end_y, int colour) {
  const Wide dx = Wide{end_x} - start_x;
  const Wide dy = Wide{end_y} - start_y;
  const Wide count_x = magnitude(dx) + 1;
  const Wide count_y = magnitude(dy) + 1;
  const bool x_major = count_x >= count_y;  // a tie goes to x
  const Wide major = x_major ? count_x : count_y;
  const Wide minor = x_major ? count_y : count_x;
  const Wide first_error = major - minor / 2 - 1;

  const Wide major_start = x_major ? start_x : start_y;
  const Wide minor_start = x_major ? start_y : start_x;
  const Wide major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const Wide minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const Wide major_size = x_major ? screen_width : screen_height;
  const Wide minor_size = x_major ? screen_height : screen_width;

  // Step k draws at major coordinate major_start + k * major_step.
  Wide first = major_step > 0 ? -major_start : major_start - (major_size - 1);
  Wide last = major_step > 0 ? major_size - 1 - major_start : major_start;
  first = std::max<Wide>(first, 0);
  last = std::min(last, major - 1);
  if (first > last) {
    return;
  }
  // The minor coordinate moves by at most one a step, in one direction: if it
  // is off the page on the same side at both ends of the range, it is
  // everywhere in between.
  const WalkState at_first = walk_state_at(first, major, minor, first_error);
  const WalkState at_last = walk_state_at(last, major, minor, first_error);
  const Wide minor_first = minor_start + at_first.minor_steps * minor_step;
  const Wide minor_last = minor_start + at_last.minor_steps * minor_step;
  if ((minor_first < 0 && minor_last < 0) ||
      (minor_first >= minor_size && minor_last >= minor_size)) {
    return;
  }

  Wide major_at = major_start + first * major_step;
  Wide minor_at = minor_first;
  Wide error = at_first.error;
  for (Wide k = first; k <= last; ++k) {
    error -= minor;
    if (minor_at >= 0 && minor_at < minor_size) {
      const auto page_major = static_cast<int>(major_at);
      const auto page_minor = static_cast<int>(minor_at);
      put_pixel(x_major ? page_major : page_minor, x_major ? page_minor : page_major, colour);
    }
    major_at += major_step;
    if (error < 0) {
      minor_at += minor_step;
      error += major;
    }
  }
}

void draw_circle(int centre_x, int centre_y, int radius, int colour) {
  const auto r = static_cast<std::uint8_t>(radius & 0xFF);
  if (r == 0) {
    return;
  }
  // Every point lies within r of the centre: a circle whose square misses
  // the page draws nothing, and its points are placed in 64 bits.
  const Wide cx = centre_x;
  const Wide cy = centre_y;
  if (cx + r < 0 || cx - r >= screen_width || cy + r < 0 || cy - r >= screen_height) {
    return;
  }
  const auto plot = [colour](Wide x, Wide y) {
    if (x >= 0 && x < screen_width && y >= 0 && y < screen_height) {
      put_pixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
  };
  int a = 0;
  int b = r;
  // The decision term and its two steps are 8-bit values.
  auto d = static_cast<std::uint8_t>(r + 2);
  while (a <= b) {
    plot(cx + a, cy + b);
    plot(cx + b, cy + a);
    plot(cx - a, cy - b);
    plot(cx - b, cy - a);
    plot(cx - a, cy + b);
    plot(cx - b, cy + a);
    plot(cx + a, cy - b);
    plot(cx + b, cy - a);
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
    const std::size_t start =
        static_cast<std::size_t>(row) * screen_width + static_cast<std::size_t>(x + 1);
    std::memset(&draw_page[start], value, width);
  }
}

}  // namespace toolkit
