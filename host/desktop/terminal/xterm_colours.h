// The 256-colour palette of xterm, for terminals without 24-bit colour:
// entries 16..231 are a 6 x 6 x 6 cube over the levels 0, 95, 135, 175, 215,
// 255, entries 232..255 a ramp of greys 8, 18, ..., 238. The first sixteen
// are left out: users set them to themes of their own.
#pragma once

#include <cstdint>

namespace host {

// The entry nearest to the colour 0xRRGGBB (least sum of squared
// differences); of two as near, the lower entry.
[[nodiscard]] std::uint8_t nearest_xterm_colour(std::uint32_t rgb);

}  // namespace host
