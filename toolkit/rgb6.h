// One palette entry: red, green, blue as the adapter's 6-bit levels (0..63).
// A palette is 256 of them, 768 bytes; an entry's index is its colour number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

struct Rgb6 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
static_assert(sizeof(Rgb6) == 3, "an entry is three bytes, as the DAC takes them");

inline constexpr std::size_t palette_entries = 256;
inline constexpr std::size_t palette_bytes = palette_entries * sizeof(Rgb6);

}  // namespace toolkit

// The names these had before they moved into the namespace, kept for programs
// written with them (each use warns); they go in the next major version.
// mode13's own build defines MODE13_NO_DEPRECATED_NAMES, so that nothing of
// its own leans on them.
#ifndef MODE13_NO_DEPRECATED_NAMES
using Rgb6 [[deprecated("use toolkit::Rgb6")]] = toolkit::Rgb6;
[[deprecated("use toolkit::palette_entries")]] inline constexpr std::size_t palette_entries =
    toolkit::palette_entries;
[[deprecated("use toolkit::palette_bytes")]] inline constexpr std::size_t palette_bytes =
    toolkit::palette_bytes;
#endif
