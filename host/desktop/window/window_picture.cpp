#include "host/desktop/window/window_picture.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int vga_scan_lines = 400;  // mode 0x13 scans each of its 200 rows twice
constexpr std::uint32_t black = 0;

std::span<std::uint32_t> row_of(const PixelTarget& target, int y) {
  return target.pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch),
                               static_cast<std::size_t>(target.width));
}

// One row of the picture across `layout.width` pixels, cut to the target's
// width: column c of the picture covers the pixels x - left in
// [ceil(c * width / 320), ceil((c + 1) * width / 320)), which is the nearest
// neighbour of each pixel (a run of `scale` at a whole scale; none for some
// columns when the picture is scaled down).
void expand_row(std::span<const std::uint8_t> source, const std::array<std::uint32_t, 256>& colour,
                const PictureLayout& layout, std::span<std::uint32_t> row) {
  const int width = static_cast<int>(row.size());
  const int first = std::max(layout.left, 0);
  const int last = std::min(layout.left + layout.width, width);
  if (last <= first) {
    std::fill(row.begin(), row.end(), black);
    return;
  }
  std::fill(row.begin(), row.begin() + first, black);
  std::fill(row.begin() + last, row.end(), black);
  const std::int64_t shown = layout.width;
  constexpr std::int64_t columns = picture_size.width;
  const auto start_of = [&](std::int64_t column) {
    return layout.left + static_cast<int>((column * shown + columns - 1) / columns);
  };
  std::int64_t column = (std::int64_t{first - layout.left} * columns) / shown;
  int x = first;
  std::uint32_t* out = row.data();
  while (x < last) {
    const std::uint32_t value = colour[source[static_cast<std::size_t>(column)]];
    ++column;
    const int end = std::min(start_of(column), last);
    for (; x < end; ++x) {
      out[x] = value;
    }
  }
}

}  // namespace

void fill_target(const PixelTarget& target, std::uint32_t value) {
  for (int y = 0; y < target.height; ++y) {
    const auto row = row_of(target, y);
    std::fill(row.begin(), row.end(), value);
  }
}

void draw_picture(std::span<const std::uint8_t> pixels, const ColourTable& colours,
                  const PictureLayout& layout, PictureStyle style, const PixelTarget& target) {
  const bool scanlines = scanlines_shown(layout, style.scanlines);
  const int first = std::max(layout.top, 0);
  const int last = std::min(layout.top + layout.height, target.height);
  int drawn_line = -1;  // the scan line that the row above holds
  for (int y = 0; y < target.height; ++y) {
    const auto row = row_of(target, y);
    if (y < first || y >= last) {
      std::fill(row.begin(), row.end(), black);
      continue;
    }
    // Which of the 400 scan lines this row of the window shows: with 4:3 the
    // 400 lines are spread over 240 x scale rows, else over 200 x scale.
    const int line = (y - layout.top) * vga_scan_lines / layout.height;
    const int source_row = line / 2;
    const bool dark = scanlines && (line % 2) == 1;
    const int key = scanlines ? line : source_row * 2;
    if (key == drawn_line) {
      // The same line as the row above: a copy, not a second expansion.
      std::memcpy(row.data(), row_of(target, y - 1).data(), row.size_bytes());
      continue;
    }
    expand_row(pixels.subspan(static_cast<std::size_t>(source_row) * picture_size.width,
                              picture_size.width),
               dark ? colours.dark : colours.bright, layout, row);
    drawn_line = key;
  }
}

void draw_text_picture(std::span<const std::uint8_t> pixels, const ColourTable& colours,
                       const PictureLayout& layout, const PixelTarget& target) {
  constexpr int text_width = 640;
  constexpr int text_lines = vga_scan_lines;
  if (pixels.size() < static_cast<std::size_t>(text_width) * text_lines || layout.width <= 0 ||
      layout.height <= 0) {
    fill_target(target, black);
    return;
  }
  for (int y = 0; y < target.height; ++y) {
    const auto row = row_of(target, y);
    const int line = y - layout.top;
    if (line < 0 || line >= layout.height) {
      std::fill(row.begin(), row.end(), black);
      continue;
    }
    const auto source = pixels.subspan(
        static_cast<std::size_t>(line * text_lines / layout.height) * text_width, text_width);
    for (int x = 0; x < target.width; ++x) {
      const int column = x - layout.left;
      row[static_cast<std::size_t>(x)] =
          column < 0 || column >= layout.width
              ? black
              : colours
                    .bright[source[static_cast<std::size_t>(column * text_width / layout.width)]];
    }
  }
}

}  // namespace host
