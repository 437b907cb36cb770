#include "host/desktop/terminal/xterm_colours.h"

#include <array>
#include <cstdlib>

namespace host {

namespace {

constexpr int cube_levels[] = {0, 95, 135, 175, 215, 255};
constexpr int cube_level_count = 6;
constexpr int cube_first = 16;
constexpr int grey_first = 232;
constexpr int grey_count = 24;
constexpr int grey_base = 8;
constexpr int grey_step = 10;

// The squared distances of the cube add up component by component, so its
// nearest entry is the nearest level of each; a tie between two levels goes
// to the lower, which also makes the entry the lowest of the nearest.
int nearest_level(int v) {
  int best = 0;
  for (int i = 1; i < cube_level_count; ++i) {
    if (std::abs(v - cube_levels[i]) < std::abs(v - cube_levels[best])) {
      best = i;
    }
  }
  return best;
}

int squared(int v) {
  return v * v;
}

}  // namespace

std::uint8_t nearest_xterm_colour(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF);
  const int g = static_cast<int>(rgb >> 8 & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  const int ri = nearest_level(r);
  const int gi = nearest_level(g);
  const int bi = nearest_level(b);
  const int cube_distance =
      squared(r - cube_levels[ri]) + squared(g - cube_levels[gi]) + squared(b - cube_levels[bi]);
  // Of the greys, the nearest is the one nearest the mean: the sum of
  // squares is its spread about the mean plus three times the mean's
  // distance to the grey.
  const int sum = r + g + b;
  int grey = 0;
  for (int k = 1; k < grey_count; ++k) {
    if (std::abs(sum - 3 * (grey_base + grey_step * k)) <
        std::abs(sum - 3 * (grey_base + grey_step * grey))) {
      grey = k;
    }
  }
  const int level = grey_base + grey_step * grey;
  const int grey_distance = squared(r - level) + squared(g - level) + squared(b - level);
  if (grey_distance < cube_distance) {
    return static_cast<std::uint8_t>(grey_first + grey);
  }
  return static_cast<std::uint8_t>(cube_first + 36 * ri + 6 * gi + bi);
}

}  // namespace host
