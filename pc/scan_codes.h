// The bytes a PC keyboard sends in scan code set 1, as far as a program or a
// front end needs to name them.
//
//   key down  the make code (0xE0 first for the enhanced keyboard's extra keys)
//   key up    the break code: the make code with bit 7 set
#pragma once

#include <cstdint>

namespace pc::scan {

inline constexpr std::uint8_t break_bit = 0x80;
inline constexpr std::uint8_t extended_prefix = 0xE0;

inline constexpr std::uint8_t escape = 0x01;

constexpr std::uint8_t break_code(std::uint8_t make) {
  return static_cast<std::uint8_t>(make | break_bit);
}

}  // namespace pc::scan
