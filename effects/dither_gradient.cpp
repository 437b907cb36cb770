#include "effects/dither_gradient.h"

#include <algorithm>
#include <array>
#include <utility>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace effects {

namespace {

constexpr Fixed16 one_level = 0x10000;
constexpr Fixed16 top_level = 0x3FFFFF;  // the largest sum that still maps to 63
constexpr Fixed16 past_top = 0x400000;   // 64.0
constexpr std::uint32_t noise_range = 0x60000;
constexpr Fixed16 noise_offset = 0x30000;

// The error waiting for the pixels of the row being drawn, and the error
// collected for the row below: red, green, blue interleaved per pixel.
using ErrorRow = std::array<Fixed16, error_row_pixels * 3>;
std::array<ErrorRow, 2> ErrorRows{};

struct Colour16 {
  Fixed16 c[3];
};

Colour16 widen(const Rgb6& e) {
  return {{e.red * one_level, e.green * one_level, e.blue * one_level}};
}

// (to - from) * 65536 / divisor per component, the difference signed first.
Colour16 step_towards(const Colour16& from, const Colour16& to, int divisor) {
  Colour16 step{};
  for (int k = 0; k < 3; ++k) {
    step.c[k] = fixed16_step(from.c[k], to.c[k], divisor);
  }
  return step;
}

Colour16 edge_step(const Rgb6& top, const Rgb6& bottom, int height) {
  return step_towards(widen(top), widen(bottom), height);
}

void add(Colour16& value, const Colour16& step) {
  for (int k = 0; k < 3; ++k) {
    value.c[k] += step.c[k];
  }
}

// One pixel: noise, clamp, match, diffuse. Returns the colour matched; the
// error rows carry the rest.
std::uint8_t dither_pixel(const Colour16& base, int x, int w, Fixed16* current, Fixed16* next) {
  Fixed16* acc = &current[3 * x];
  for (int k = 0; k < 3; ++k) {
    acc[k] += static_cast<Fixed16>(toolkit::rand_below(noise_range)) - noise_offset;
  }
  Fixed16 v[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = base.c[k] + acc[k];
    // What the clamp cuts off is lost, not diffused.
    if (v[k] < 0) {
      acc[k] = -base.c[k];
      v[k] = 0;
    } else if (v[k] >= past_top) {
      acc[k] = top_level - base.c[k];
      v[k] = top_level;
    }
  }
  const std::uint8_t c = colour::nearest_colour_fast(Palette, static_cast<std::uint8_t>(v[0] >> 16),
                                                     static_cast<std::uint8_t>(v[1] >> 16),
                                                     static_cast<std::uint8_t>(v[2] >> 16));
  const Rgb6& matched = Palette[c];
  const Fixed16 levels[3] = {matched.red * one_level, matched.green * one_level,
                             matched.blue * one_level};
  for (int k = 0; k < 3; ++k) {
    const Fixed16 e = (v[k] - levels[k]) >> 4;  // sixteenths, rounded down
    next[3 * x + k] += 4 * e + e;
    if (x < w - 1) {
      current[3 * (x + 1) + k] += 8 * e - e;
      next[3 * (x + 1) + k] += e;
    }
    if (x > 0) {
      next[3 * (x - 1) + k] += 2 * e + e;
    }
  }
  return c;
}

}  // namespace

void dither_gradient(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                     const Rgb6* top_left, const Rgb6* top_right, const Rgb6* bottom_left,
                     const Rgb6* bottom_right) {
  const int w = x1 - x0;
  const int h = y1 - y0;
  if (w < 1 || w > error_row_pixels || h < 1) {
    return;
  }
  Colour16 left = widen(*top_left);
  Colour16 right = widen(*top_right);
  const Colour16 left_step = edge_step(*top_left, *bottom_left, h);
  const Colour16 right_step = edge_step(*top_right, *bottom_right, h);
  Fixed16* current = ErrorRows[0].data();
  Fixed16* next = ErrorRows[1].data();
  std::fill_n(current, 3 * w, 0);
  std::fill_n(next, 3 * w, 0);

  for (int r = 0; r < h; ++r) {
    const int y = y0 + r;
    Colour16 pixel = left;
    const Colour16 pixel_step = step_towards(left, right, w);
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x;
      const std::uint8_t colour = dither_pixel(pixel, x, w, current, next);
      // Straight into the draw page, as put_pixel would; nothing off it.
      if (sx < toolkit::screen_width && y < toolkit::screen_height) {
        toolkit::draw_page[static_cast<std::size_t>(y) * toolkit::screen_width +
                           static_cast<std::size_t>(sx)] = colour;
      }
      add(pixel, pixel_step);
    }
    add(left, left_step);
    add(right, right_step);
    // The collected error becomes the current row's; the old row is cleared
    // to collect the next.
    std::swap(current, next);
    std::fill_n(next, 3 * w, 0);
  }
}

}  // namespace effects
