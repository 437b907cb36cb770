/*
 * Keeps pixels as three bytes each in one row-major buffer; fill and outline write through set,
 * whose bounds check keeps them inside that buffer.
 */
#include "inspect/picture.h"

#include <algorithm>

namespace inspect {

// rgb_ is sized from the clamped members, so they must stay declared before it; a negative side
// gives an empty picture.
Picture::Picture(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      rgb_(3 * static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

Rgb8 Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return {0, 0, 0};
  }
  const std::size_t o = offset(x, y);
  return {rgb_[o], rgb_[o + 1], rgb_[o + 2]};
}

void Picture::set(int x, int y, Rgb8 colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  const std::size_t o = offset(x, y);
  rgb_[o] = colour.red;
  rgb_[o + 1] = colour.green;
  rgb_[o + 2] = colour.blue;
}

void Picture::fill(int x, int y, int width, int height, Rgb8 colour) {
  // Clipping to the picture first leaves the loops empty for a rectangle wholly outside it,
  // however large.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = std::min(x + width, width_);
  const int y1 = std::min(y + height, height_);
  for (int row = y0; row < y1; ++row) {
    for (int column = x0; column < x1; ++column) {
      set(column, row, colour);
    }
  }
}

void Picture::outline(int x0, int y0, int x1, int y1, Rgb8 colour) {
  for (int x = x0; x <= x1; ++x) {
    set(x, y0, colour);
    set(x, y1, colour);
  }
  for (int y = y0; y <= y1; ++y) {
    set(x0, y, colour);
    set(x1, y, colour);
  }
}

}  // namespace inspect
