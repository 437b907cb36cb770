// A small RGB picture: one view of the inspector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inspect {

// Cell (row, column) of a row-major grid `width` cells wide.
constexpr std::size_t cell_index(int row, int width, int column) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(column);
}

struct Rgb8 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

class Picture {
 public:
  Picture() = default;
  // Black, width x height.
  Picture(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // Three bytes a pixel, red first, row after row.
  [[nodiscard]] const std::vector<std::uint8_t>& rgb() const { return rgb_; }

  [[nodiscard]] Rgb8 at(int x, int y) const;
  // Points and rectangles off the picture are clipped.
  void set(int x, int y, Rgb8 colour);
  void fill(int x, int y, int width, int height, Rgb8 colour);
  // The one-pixel outline of the rectangle (x0, y0)..(x1, y1), inclusive.
  void outline(int x0, int y0, int x1, int y1, Rgb8 colour);

 private:
  [[nodiscard]] std::size_t offset(int x, int y) const {
    return 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x));
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace inspect
