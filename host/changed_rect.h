// The part of the screen that changed between two frames: the smallest
// rectangle holding every pixel that differs. A recording stores only that.
#pragma once

#include <bit>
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

// The first column from `from` on, short of `end`, where two rows differ
// (`end` if none), and the last one at or before `from`, not below `end`
// (`end` if none): eight columns at a time where the words' byte order
// allows.
inline int first_difference(const std::uint8_t* was, const std::uint8_t* now, int from, int end) {
  int x = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 8 <= end; x += 8) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, was + x, sizeof a);
      std::memcpy(&b, now + x, sizeof b);
      if (a != b) {
        return x + std::countr_zero(a ^ b) / 8;
      }
    }
  }
  for (; x < end; ++x) {
    if (was[x] != now[x]) {
      return x;
    }
  }
  return end;
}
inline int last_difference(const std::uint8_t* was, const std::uint8_t* now, int from, int end) {
  int x = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x - 8 >= end; x -= 8) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, was + x - 7, sizeof a);
      std::memcpy(&b, now + x - 7, sizeof b);
      if (a != b) {
        return x - std::countl_zero(a ^ b) / 8;
      }
    }
  }
  for (; x > end; --x) {
    if (was[x] != now[x]) {
      return x;
    }
  }
  return end;
}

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
    left = first_difference(was, now, 0, left);
    right = last_difference(was, now, screen_width - 1, right);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host
