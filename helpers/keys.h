// The keys programs most often look for, by name: their make codes in scan
// code set 1, as port 0x60 and the high byte of a BIOS key word give them.
// A key's release is its make code with bit 7 set (pc::scan::break_code).
//
//   if (pc::in8(pc::keyboard_data) == helpers::key::space) { jump(); }
//   if (toolkit::read_key() >> 8 == helpers::key::left) { move(-1); }
#pragma once

#include <cstdint>

#include "pc/scan_codes.h"

namespace helpers::key {

inline constexpr std::uint8_t escape = pc::scan::escape;
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t left_ctrl = 0x1D;
inline constexpr std::uint8_t left_shift = 0x2A;
inline constexpr std::uint8_t right_shift = 0x36;
inline constexpr std::uint8_t left_alt = 0x38;
inline constexpr std::uint8_t space = 0x39;

// The arrows (the enhanced keyboard sends 0xE0 before each; port 0x60's
// last byte, and the BIOS key word's high byte, are these).
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t down = 0x50;

// The digits 1..9 and 0 along the top row.
inline constexpr std::uint8_t digit_1 = 0x02;
inline constexpr std::uint8_t digit_0 = 0x0B;
[[nodiscard]] constexpr std::uint8_t digit(int n) {
  return static_cast<std::uint8_t>(n == 0 ? digit_0 : digit_1 + (n - 1) % 9);
}

// The letters, row by row as the keyboard has them.
inline constexpr std::uint8_t q = 0x10, w = 0x11, e = 0x12, r = 0x13, t = 0x14, y = 0x15, u = 0x16,
                              i = 0x17, o = 0x18, p = 0x19;
inline constexpr std::uint8_t a = 0x1E, s = 0x1F, d = 0x20, f = 0x21, g = 0x22, h = 0x23, j = 0x24,
                              k = 0x25, l = 0x26;
inline constexpr std::uint8_t z = 0x2C, x = 0x2D, c = 0x2E, v = 0x2F, b = 0x30, n = 0x31, m = 0x32;

}  // namespace helpers::key
