// The part of the screen that changed between two frames: the smallest
// rectangle holding every pixel that differs. A recording stores only that.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "pc/video_modes.h"

namespace host {

inline constexpr int screen_width = pc::graphics_width;
inline constexpr int screen_height = pc::graphics_height;
inline constexpr std::size_t screen_pixels = pc::graphics_bytes;

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: nothing changed
  int height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline constexpr ScreenRect whole_screen{0, 0, screen_width, screen_height};

using ScreenPixels = std::span<const std::uint8_t, screen_pixels>;

// Whole rows are compared with memcmp; within the changed rows only the
// columns still outside the rectangle are looked at, so a frame that changes
// a few wide areas costs little more than the rows it touches.
inline ScreenRect changed_rect(ScreenPixels before, ScreenPixels after) {
  const auto row_differs = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * screen_width;
    return std::memcmp(before.data() + at, after.data() + at, screen_width) != 0;
  };
  int top = 0;
  while (top < screen_height && !row_differs(top)) {
    ++top;
  }
  if (top == screen_height) {
    return {};
  }
  int bottom = screen_height - 1;
  while (!row_differs(bottom)) {
    --bottom;
  }
  int left = screen_width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* was = before.data() + static_cast<std::size_t>(y) * screen_width;
    const std::uint8_t* now = after.data() + static_cast<std::size_t>(y) * screen_width;
    for (int x = 0; x < left; ++x) {
      if (was[x] != now[x]) {
        left = x;
        break;
      }
    }
    for (int x = screen_width - 1; x > right; --x) {
      if (was[x] != now[x]) {
        right = x;
        break;
      }
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host
