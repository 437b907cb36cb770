// The one 6-bit to 8-bit widening of DAC levels that every screenshot, GIF
// and window frame uses: (v << 2) | (v >> 4), so 63 becomes 255.
#pragma once

#include <cstdint>

namespace host {

constexpr std::uint8_t widen_level(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace host
