// One palette entry: red, green, blue as the adapter's 6-bit levels (0..63).
// A palette is 256 of them, 768 bytes; an entry's index is its colour number.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rgb6 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
static_assert(sizeof(Rgb6) == 3, "an entry is three bytes, as the DAC takes them");

inline constexpr std::size_t palette_entries = 256;
inline constexpr std::size_t palette_bytes = palette_entries * sizeof(Rgb6);
