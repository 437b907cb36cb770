// The tests' view of a PNG file: its pixels as red, green, blue, whatever
// its colour type (libpng's simplified reader), to hold a frontend's picture
// against the headless program's screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace libretro_test {

struct Rgb {
  std::vector<std::uint8_t> bytes;  // red, green, blue a pixel, rows packed
  unsigned width = 0;
  unsigned height = 0;

  // 0x00RRGGBB, as a core's XRGB8888 pixel.
  [[nodiscard]] std::uint32_t at(unsigned x, unsigned y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 3;
    return std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
  }
};

// Empty (and a test failure added) when the file cannot be read.
[[nodiscard]] Rgb read_png(const std::filesystem::path& path);

}  // namespace libretro_test
