// The functions of the software interrupts a program calls, as the toolkit
// asks for them and the devices behind them answer.
//
//   int 0x10  video BIOS     function in AH
//   int 0x16  keyboard BIOS  function in AH
//   int 0x33  mouse driver   function in AX
#pragma once

#include <cstdint>

namespace pc {

enum class VideoFunction : std::uint8_t {
  set_mode = 0x00,             // AL: the mode; bit 7 keeps video memory
  set_cursor = 0x02,           // BH: page, DH: row, DL: column
  get_cursor = 0x03,           // BH: page; DH, DL: row, column; CX: cursor shape
  write_character = 0x09,      // AL: character, BL: attribute or colour, BH: page, CX: count
  teletype = 0x0E,             // AL: character, BL: colour (graphics), BH: page
  get_mode = 0x0F,             // AL: mode, AH: columns, BH: page
  character_generator = 0x11,  // AL: the subfunction
  write_string = 0x13,         // AL: how, BL: attribute, BH: page, CX: length,
                               // DH, DL: row, column, ES:BP: the string
};
// Bits of write_string's AL: the cursor moves to the string's end; the
// string is character and attribute pairs.
inline constexpr std::uint8_t string_moves_cursor = 0x01;
inline constexpr std::uint8_t string_has_attributes = 0x02;
// Bit 7 of set_mode's AL: video memory keeps what it holds.
inline constexpr std::uint8_t keep_memory_bit = 0x80;
// Subfunction of character_generator: the 8 x 8 font into block BL.
inline constexpr std::uint8_t load_8x8_font = 0x12;

enum class KeyboardFunction : std::uint8_t {
  read = 0x00,             // wait and read, 83-key codes
  status = 0x01,           // ZF clear when a key is buffered
  shift_flags = 0x02,      // AL: the shift flags
  extended_read = 0x10,    // wait and read, enhanced-keyboard codes
  extended_status = 0x11,  // as status, enhanced-keyboard codes
};

enum class MouseFunction : std::uint16_t {
  reset_and_status = 0x00,  // AX: mouse_installed or 0, BX: buttons
  show_pointer = 0x01,
  hide_pointer = 0x02,
  position_and_buttons = 0x03,
  set_position = 0x04,
  press_data = 0x05,
  release_data = 0x06,
  horizontal_limits = 0x07,
  vertical_limits = 0x08,
  set_sensitivity = 0x1A,
  get_sensitivity = 0x1B,
};
// reset_and_status's answer in AX when a driver is installed.
inline constexpr std::uint16_t mouse_installed = 0xFFFF;

// The register AX (or AH) that asks for a function.
constexpr std::uint16_t function_ax(VideoFunction f, std::uint8_t al = 0) {
  return static_cast<std::uint16_t>((static_cast<unsigned>(f) << 8) | al);
}
constexpr std::uint16_t function_ax(KeyboardFunction f) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(f) << 8);
}
constexpr std::uint16_t function_ax(MouseFunction f) {
  return static_cast<std::uint16_t>(f);
}

}  // namespace pc
