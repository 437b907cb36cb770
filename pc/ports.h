// I/O port numbers of the PC devices the toolkit reaches.
//
//   port   dir  device
//   0x060  r    keyboard controller: last byte received from the keyboard
//   0x3C0  rw   attribute controller: index / value (alternating on write)
//   0x3C1  r    attribute controller: value of the indexed register
//   0x3C7  w    DAC read index
//   0x3C8  rw   DAC write index
//   0x3C9  rw   DAC data (three bytes per entry)
//   0x3DA  r    input status 1 (bit 3: vertical retrace, bit 0: no pixels
//               shown); resets the
//               attribute controller's flip-flop
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::uint16_t keyboard_data = 0x60;
inline constexpr std::uint16_t attribute_index_value = 0x3C0;
inline constexpr std::uint16_t attribute_value_read = 0x3C1;
inline constexpr std::uint16_t dac_read_index = 0x3C7;
inline constexpr std::uint16_t dac_write_index = 0x3C8;
inline constexpr std::uint16_t dac_data = 0x3C9;
inline constexpr std::uint16_t input_status = 0x3DA;

// The DAC behind 0x3C7..0x3C9: 256 entries of three 6-bit levels.
inline constexpr std::size_t dac_entries = 256;
inline constexpr std::size_t dac_bytes = dac_entries * 3;

// Bits of input status 1.
inline constexpr std::uint8_t status_display_disabled = 0x01;  // no pixels shown now
inline constexpr std::uint8_t status_vertical_retrace = 0x08;

// Bit 5 of an attribute index byte, the palette-address-source bit: while it
// is clear the display is blanked.
inline constexpr std::uint8_t palette_address_source = 0x20;
// The attribute mode control register and its blink bit (clear: bright
// backgrounds instead of blinking text).
inline constexpr std::uint8_t attribute_mode_control = 0x10;
inline constexpr std::uint8_t mode_control_blink = 0x08;

}  // namespace pc
