// The drawing primitives with any int arguments, against a reference that
// draws the same figures in 64-bit coordinates without clipping and keeps
// what falls on the page.
//
// A line of up to 2^17 pixels is walked step by step, as its algorithm
// says; a longer one (up to 2^32 pixels) is placed by the walk's closed form,
// the minor coordinate of step k being ceil((k * minor - first_error) /
// major), worked in 128 bits. Short lines check the closed form against the
// walk as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "toolkit/draw.h"
#include "toolkit/vga.h"

namespace {

using fuzz::check;

constexpr std::int64_t width = toolkit::screen_width;
constexpr std::int64_t height = toolkit::screen_height;
constexpr std::int64_t longest_walk = std::int64_t{1} << 17;

__extension__ using Int128 = __int128;

using Page = std::vector<std::uint8_t>;

void plot(Page& page, std::int64_t x, std::int64_t y, std::uint8_t ink) {
  if (x >= 0 && x < width && y >= 0 && y < height) {
    page[static_cast<std::size_t>(y * width + x)] = ink;
  }
}

struct Line {
  std::int64_t sx, sy, ex, ey;
};

struct LineTerms {
  bool x_major;
  std::int64_t major, minor, first_error;
  std::int64_t major_start, minor_start, major_step, minor_step;
};

LineTerms terms_of(const Line& l) {
  const std::int64_t dx = l.ex - l.sx;
  const std::int64_t dy = l.ey - l.sy;
  const std::int64_t cx = (dx < 0 ? -dx : dx) + 1;
  const std::int64_t cy = (dy < 0 ? -dy : dy) + 1;
  const bool x_major = cx >= cy;
  LineTerms t{};
  t.x_major = x_major;
  t.major = x_major ? cx : cy;
  t.minor = x_major ? cy : cx;
  t.first_error = t.major - t.minor / 2 - 1;
  t.major_start = x_major ? l.sx : l.sy;
  t.minor_start = x_major ? l.sy : l.sx;
  t.major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  t.minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  return t;
}

// The algorithm as written: M times, e -= m, write, then one step along the
// major axis or, when e < 0, along both with e += M.
void walk_line(Page& page, const Line& l, std::uint8_t ink) {
  const std::int64_t dx = l.ex - l.sx;
  const std::int64_t dy = l.ey - l.sy;
  const LineTerms t = terms_of(l);
  std::int64_t e = t.first_error;
  std::int64_t x = l.sx;
  std::int64_t y = l.sy;
  for (std::int64_t i = 0; i < t.major; ++i) {
    e -= t.minor;
    plot(page, x, y, ink);
    if (e >= 0) {
      (t.x_major ? x : y) += t.x_major ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
    } else {
      x += dx < 0 ? -1 : 1;
      y += dy < 0 ? -1 : 1;
      e += t.major;
    }
  }
}

std::int64_t ceil_div(Int128 a, Int128 b) {  // b > 0
  const Int128 q = a / b;
  return static_cast<std::int64_t>(q * b < a ? q + 1 : q);
}

// Step k of the walk, by the closed form, for every k whose major coordinate
// is on the page.
void place_line(Page& page, const Line& l, std::uint8_t ink) {
  const LineTerms t = terms_of(l);
  const std::int64_t size = t.x_major ? width : height;
  for (std::int64_t along = 0; along < size; ++along) {
    const std::int64_t k = (along - t.major_start) * t.major_step;
    if (k < 0 || k >= t.major) {
      continue;
    }
    const Int128 behind = Int128{k} * t.minor - t.first_error;
    const std::int64_t minor_steps = behind <= 0 ? 0 : ceil_div(behind, t.major);
    const std::int64_t across = t.minor_start + minor_steps * t.minor_step;
    if (t.x_major) {
      plot(page, along, across, ink);
    } else {
      plot(page, across, along, ink);
    }
  }
}

// The circle's octant walk with its 8-bit terms, placed in 64 bits.
void walk_circle(Page& page, std::int64_t cx, std::int64_t cy, int radius, std::uint8_t ink) {
  const int r = radius & 0xFF;
  if (r == 0) {
    return;
  }
  int a = 0;
  int b = r;
  int d = (r + 2) & 0xFF;
  while (a <= b) {
    plot(page, cx + a, cy + b, ink);
    plot(page, cx + b, cy + a, ink);
    plot(page, cx - a, cy - b, ink);
    plot(page, cx - b, cy - a, ink);
    plot(page, cx - a, cy + b, ink);
    plot(page, cx - b, cy + a, ink);
    plot(page, cx + a, cy - b, ink);
    plot(page, cx + b, cy - a, ink);
    const int step_a = (2 * a + 3) & 0xFF;
    const int rest = (d - step_a) & 0xFF;
    if (d > step_a) {
      d = rest;
    } else {
      d = (rest + ((2 * b - 2) & 0xFF)) & 0xFF;
      --b;
    }
    ++a;
  }
}

// The rectangle in plain arithmetic: columns max(x, 0) + 1 .. min(x + width,
// 319) and rows max(y, 0) .. min(y + height - 1, 198).
void fill_model(Page& page, std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h,
                std::uint8_t ink) {
  if (w == 0 || h == 0) {
    return;
  }
  const std::int64_t first_column = std::max<std::int64_t>(x, 0) + 1;
  const std::int64_t last_column = std::min<std::int64_t>(std::int64_t{x} + w, width - 1);
  const std::int64_t first_row = std::max<std::int64_t>(y, 0);
  const std::int64_t last_row = std::min<std::int64_t>(std::int64_t{y} + h - 1, height - 2);
  for (std::int64_t row = first_row; row <= last_row; ++row) {
    for (std::int64_t column = first_column; column <= last_column; ++column) {
      plot(page, column, row, ink);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // The page is exactly 64000 bytes on the heap: a write past it is caught.
  Page page(toolkit::page_bytes, 0);
  Page model(toolkit::page_bytes, 0);
  toolkit::set_video_mode_page(1, toolkit::Page{page.data(), toolkit::page_bytes});

  for (int op = 0; op < 16 && !in.empty(); ++op) {
    const std::uint8_t kind = in.byte() % 3;
    // Only the colour's low byte counts; it is never 0, the empty page.
    const std::uint8_t ink = static_cast<std::uint8_t>(1 + in.byte() % 255);
    const int colour = static_cast<int>((in.number<std::uint32_t>() & ~0xFFU) | ink);
    if (kind == 0) {
      const Line l{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
      toolkit::draw_line(static_cast<int>(l.sx), static_cast<int>(l.sy), static_cast<int>(l.ex),
                         static_cast<int>(l.ey), colour);
      if (terms_of(l).major <= longest_walk) {
        Page walked = model;
        walk_line(walked, l, ink);
        place_line(model, l, ink);
        check(walked == model, "the closed form of a line gives its walk");
      } else {
        place_line(model, l, ink);
      }
    } else if (kind == 1) {
      const int cx = in.coordinate();
      const int cy = in.coordinate();
      const int radius = in.flag() ? in.number<std::int32_t>() : in.byte();
      toolkit::draw_circle(cx, cy, radius, colour);
      walk_circle(model, cx, cy, radius, ink);
    } else {
      const auto x = in.number<std::int16_t>();
      const auto y = in.number<std::int16_t>();
      const auto w = in.number<std::uint16_t>();
      const auto h = in.number<std::uint16_t>();
      toolkit::fill_rect(x, y, w, h, colour);
      fill_model(model, x, y, w, h, ink);
    }
    check(page == model, "the page holds exactly the reference's pixels");
  }
  toolkit::set_video_mode(1);
  return 0;
}
