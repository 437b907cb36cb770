// The terminal's screen encoder (host::TerminalScreen): frames of any
// pictures and palettes, at terminal sizes anywhere around the two layouts,
// resized between frames, in exact colours or xterm's 256, each frame's
// bytes applied to a small terminal model (tests/support/terminal_grid).
//
// After every frame each cell of the picture shows the upper half block in
// the colours of its two pixels (full size), or of the means of their 2 x 2
// pixels, halves rounded up (half size), each widened from the DAC's 6 bits
// as (v << 2) | (v >> 4); the picture is centred; and a frame that changes
// nothing sends nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "host/desktop/terminal/terminal_screen.h"
#include "host/desktop/terminal/xterm_colours.h"
#include "tests/support/terminal_grid.h"

namespace {

using fuzz::check;
using test_support::CellColour;

constexpr int width = 320;
constexpr int height = 200;
constexpr std::string_view glyph = "\xe2\x96\x80";

std::uint32_t widened(const std::array<std::uint8_t, 768>& dac, std::uint8_t colour) {
  std::uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = dac[std::size_t{colour} * 3 + static_cast<std::size_t>(c)];
    rgb = rgb << 8 | ((v << 2) | (v >> 4));
  }
  return rgb;
}

// A terminal size near the edges that matter: below, at and above 160 x 50
// and 320 x 100, or anywhere up to 400 x 130.
host::TerminalSize size_from(fuzz::FuzzInput& input) {
  static constexpr int columns[] = {159, 160, 161, 200, 319, 320, 321, 330};
  static constexpr int rows[] = {49, 50, 51, 60, 99, 100, 101, 110};
  if (input.flag()) {
    return {columns[input.below(8)], rows[input.below(8)]};
  }
  return {static_cast<int>(1 + input.below(400)), static_cast<int>(1 + input.below(130))};
}

// Rectangles of one colour and scattered pixels over the last picture.
void draw(fuzz::FuzzInput& input, std::array<std::uint8_t, 64000>& pixels) {
  const std::uint32_t rectangles = input.below(4);
  for (std::uint32_t i = 0; i < rectangles; ++i) {
    const std::uint32_t x0 = input.below(width);
    const std::uint32_t y0 = input.below(height);
    const std::uint32_t w = 1 + input.below(width - x0);
    const std::uint32_t h = 1 + input.below(height - y0);
    const std::uint8_t colour = input.byte();
    for (std::uint32_t y = y0; y < y0 + h; ++y) {
      for (std::uint32_t x = x0; x < x0 + w; ++x) {
        pixels[y * width + x] = colour;
      }
    }
  }
  const std::uint32_t scattered = input.below(64);
  for (std::uint32_t i = 0; i < scattered; ++i) {
    pixels[input.below(64000)] = input.byte();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const host::TerminalColours colours =
      input.flag() ? host::TerminalColours::xterm_256 : host::TerminalColours::exact;
  host::TerminalScreen screen(colours);
  std::array<std::uint8_t, 64000> pixels{};
  std::array<std::uint8_t, 768> dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    dac[i] = static_cast<std::uint8_t>((i * 37 + i / 3) & 63);
  }
  host::TerminalSize terminal = size_from(input);
  screen.resize(terminal);
  test_support::TerminalGrid grid(terminal.columns, terminal.rows);

  const std::uint32_t frames = 1 + input.below(4);
  for (std::uint32_t f = 0; f < frames; ++f) {
    if (f > 0 && input.below(4) == 0) {
      terminal = size_from(input);
      screen.resize(terminal);
      grid = test_support::TerminalGrid(terminal.columns, terminal.rows);
    }
    draw(input, pixels);
    const std::uint32_t entries = input.below(8);
    for (std::uint32_t i = 0; i < entries; ++i) {
      dac[input.below(768)] = input.byte() & 63;
    }
    const std::string bytes(screen.frame(host::ScreenPixels(pixels), dac));
    grid.apply(bytes);

    const bool full = terminal.columns >= width && terminal.rows >= height / 2;
    const bool half = !full && terminal.columns >= width / 2 && terminal.rows >= height / 4;
    if (!full && !half) {
      continue;
    }
    const int columns = full ? width : width / 2;
    const int rows = full ? height / 2 : height / 4;
    const int left = (terminal.columns - columns) / 2;
    const int top = (terminal.rows - rows) / 2;
    const auto pixel = [&](int x, int y) {
      if (full) {
        return widened(dac, pixels[static_cast<std::size_t>(y * width + x)]);
      }
      std::uint32_t rgb = 0;
      for (const int shift : {16, 8, 0}) {
        std::uint32_t sum = 0;
        for (const int dy : {0, 1}) {
          for (const int dx : {0, 1}) {
            const auto at = static_cast<std::size_t>((2 * y + dy) * width + 2 * x + dx);
            sum += widened(dac, pixels[at]) >> shift & 0xFF;
          }
        }
        rgb |= (sum + 2) / 4 << shift;
      }
      return rgb;
    };
    const auto shown = [&](std::uint32_t rgb) {
      return colours == host::TerminalColours::exact
                 ? CellColour::rgb(rgb)
                 : CellColour::indexed(host::nearest_xterm_colour(rgb));
    };
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const test_support::GridCell& cell = grid.at(left + column, top + row);
        check(cell.text == glyph, "every cell of the picture is the upper half block");
        check(cell.foreground == shown(pixel(column, 2 * row)), "the upper pixel's colour");
        check(cell.background == shown(pixel(column, 2 * row + 1)), "the lower pixel's colour");
      }
    }
    check(screen.frame(host::ScreenPixels(pixels), dac).empty(),
          "a frame that changes nothing sends nothing");
  }
  return 0;
}
