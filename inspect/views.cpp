/*
 * Draws one frame's data as small pictures. draw_view takes the size from view_shape, gives the
 * picture that size on black, and passes it to the draw function for the view, which reads Sources
 * and writes pixels. Colour numbers go through the DAC's widened levels, while heat, exact and
 * carried values have conversions of their own. view_shape and the draw functions share the layout
 * constants, so a change of layout has to reach both.
 */
#include "inspect/views.h"

#include <algorithm>

#include "host/palette_widening.h"

using toolkit::Rgb6;

namespace inspect {

namespace {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int slice_side = 8 * bucket_cell;
constexpr int slice_columns = 4;
constexpr int strip_room = strip_width + 1;
constexpr int corner_width = 32;
constexpr int corner_height = 16;
constexpr int corner_gap = 8;
constexpr int composited_x = 128;
constexpr int composited_top = 64;
constexpr int composited_bottom = 127;
constexpr int blur_side = 64;

Rgb8 dac_colour(const Sources& s, std::uint8_t c) {
  const std::size_t o = 3 * std::size_t{c};
  return {host::widen_level(s.dac[o]), host::widen_level(s.dac[o + 1]),
          host::widen_level(s.dac[o + 2])};
}

Rgb8 level_colour(const Rgb6& level) {
  return {host::widen_level(level.red), host::widen_level(level.green),
          host::widen_level(level.blue)};
}

void draw_palette(const Sources& s, Picture& out) {
  for (int c = 0; c < 256; ++c) {
    out.fill((c % 16) * swatch_size, (c / 16) * swatch_size, swatch_size, swatch_size,
             dac_colour(s, static_cast<std::uint8_t>(c)));
  }
}

void draw_colour_index(const Sources& s, Picture& out) {
  // Starts at 1 so that the division below holds when all the buckets are empty.
  int largest = 1;
  for (int n = 0; n < 512; ++n) {
    largest = std::max(largest, bucket_size(s.bucket_ends, n));
  }
  for (int n = 0; n < 512; ++n) {
    // Bucket 293 is red 4, green 4, blue 5: the first slice of the second row, at (0, 36), and in
    // it the cell at (20, 52).
    const int red = n / 64;
    const int green = (n / 8) % 8;
    const int blue = n % 8;
    const int x0 = (red % slice_columns) * (slice_side + slice_gap);
    const int y0 = (red / slice_columns) * (slice_side + slice_gap);
    // Rounds down: with a largest of 12, 3 candidates give 255 * 3 / 12 = 63.
    const auto light = static_cast<std::uint8_t>(255 * bucket_size(s.bucket_ends, n) / largest);
    out.fill(x0 + blue * bucket_cell, y0 + green * bucket_cell, bucket_cell, bucket_cell,
             {light, light, light});
  }
}

void draw_shade_table(const Sources& s, Picture& out) {
  for (int row = 0; row < 64; ++row) {
    const Rgb8 mark = row < 32 ? fade_mark : row < 48 ? heat_mark : cold_mark;
    out.fill(0, row, strip_width, 1, mark);
    for (int c = 0; c < 256; ++c) {
      out.set(strip_room + c, row, dac_colour(s, s.shade_table[row * 256 + c]));
    }
  }
}

void draw_heat_field(const Sources& s, Picture& out) {
  // Rows 0..63 get no mark; their strip stays black from draw_view.
  out.fill(0, 64, strip_width, 1, hidden_mark);
  out.fill(0, 65, strip_width, 1, source_mark);
  for (int row = 0; row < 66; ++row) {
    for (int column = 0; column < 128; ++column) {
      out.set(strip_room + column, row, heat_colour(s.heat_field[row * 128 + column]));
    }
  }
}

void draw_frame_parameters(const Sources& s, Picture& out) {
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      out.set(x, y, dac_colour(s, s.screen[cell_index(y, screen_width, x)]));
    }
  }
  const demo::FrameParams& p = s.params;
  // Drawn after the screen, which would otherwise cover the lines; a limit counts columns from the
  // panel's left edge at 128.
  for (const int limit : {p.band_low, p.band_high}) {
    out.fill(composited_x + limit, composited_top, 1, composited_bottom - composited_top + 1,
             band_line);
  }
  // The ring around the square is read too.
  out.outline(p.blur_x - 1, p.blur_y - 1, p.blur_x + blur_side, p.blur_y + blur_side, blur_ring);
  const Rgb6 corners[] = {p.top_left, p.top_right, p.bottom_left, p.bottom_right};
  // The swatches start at x = 0, 40, 80 and 120, below the screen and its gap.
  for (int i = 0; i < 4; ++i) {
    out.fill(i * (corner_width + corner_gap), screen_height + panel_gap, corner_width,
             corner_height, level_colour(corners[i]));
  }
}

void draw_gradient(const Sources& s, Picture& out) {
  // This view needs Sources::gradient set; the pointer is followed unchecked.
  const GradientReplay& g = *s.gradient;
  constexpr int step = gradient_width + panel_gap;
  for (int y = 0; y < gradient_height; ++y) {
    for (int x = 0; x < gradient_width; ++x) {
      const auto i = cell_index(y, gradient_width, x);
      const Levels16& e = g.exact[i];
      out.set(x, y, {exact_level(e[0]), exact_level(e[1]), exact_level(e[2])});
      // The replay's rows count from the panel's top, the screen's from its own, hence
      // gradient_top.
      const auto on_screen = cell_index(gradient_top + y, screen_width, x);
      out.set(step + x, y, dac_colour(s, s.screen[on_screen]));
      const Levels16& a = g.carried[i];
      out.set(2 * step + x, y, {carried_level(a[0]), carried_level(a[1]), carried_level(a[2])});
    }
  }
}

}  // namespace

ViewShape view_shape(View view) {
  switch (view) {
    case View::palette: return {"palette", 16 * swatch_size, 16 * swatch_size};
    case View::colour_index:
      return {"colour-index", slice_columns * slice_side + (slice_columns - 1) * slice_gap,
              2 * slice_side + slice_gap};
    case View::shade_table: return {"shade-table", strip_room + 256, 64};
    case View::heat_field: return {"heat-field", strip_room + 128, 66};
    case View::frame_parameters:
      return {"frame-parameters", screen_width, screen_height + panel_gap + corner_height};
    case View::gradient: return {"gradient", 3 * gradient_width + 2 * panel_gap, gradient_height};
  }
  // Reached only by a value outside the enum.
  return {"", 0, 0};
}

// Each entry is the end of its bucket, exclusive, and so the start of the next: ends of 5 and 9
// give sizes 5 and 4.
int bucket_size(const std::uint16_t* bucket_ends, int n) {
  const int start = n == 0 ? 0 : bucket_ends[n - 1];
  return bucket_ends[n] - start;
}

// Tripled heat fills red, then green, then blue, 255 at a time: heat 100 is 300, so red 255, green
// 45, blue 0.
Rgb8 heat_colour(std::uint8_t heat) {
  const int v = 3 * heat;
  const auto part = [v](int from) {
    return static_cast<std::uint8_t>(std::clamp(v - from, 0, 255));
  };
  return {part(0), part(255), part(510)};
}

std::uint8_t exact_level(std::int32_t level16) {
  // Adding half the divisor rounds to nearest: level 32.0 is 129.52 and gives 130. Levels just
  // under 64 scale to 259, hence the clamp.
  const std::int64_t scaled = (std::int64_t{level16} * 255 + 63 * 32768) / (63 * 65536);
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(scaled, 0, 255));
}

std::uint8_t carried_level(std::int32_t carried16) {
  // A whole level, 65536, shifts to 16. The shift rounds down, so even -1 shows as 127; the clamp
  // is met at 8 levels up.
  return static_cast<std::uint8_t>(std::clamp(128 + (carried16 >> 12), 0, 255));
}

void draw_view(View view, const Sources& sources, Picture& out) {
  const ViewShape shape = view_shape(view);
  // A picture of the right size keeps its buffer but must be cleared, since gaps and unmarked
  // strips are never drawn.
  if (out.width() != shape.width || out.height() != shape.height) {
    out = Picture(shape.width, shape.height);
  } else {
    out.fill(0, 0, shape.width, shape.height, {0, 0, 0});
  }
  switch (view) {
    case View::palette: draw_palette(sources, out); break;
    case View::colour_index: draw_colour_index(sources, out); break;
    case View::shade_table: draw_shade_table(sources, out); break;
    case View::heat_field: draw_heat_field(sources, out); break;
    case View::frame_parameters: draw_frame_parameters(sources, out); break;
    case View::gradient: draw_gradient(sources, out); break;
  }
}

}  // namespace inspect
