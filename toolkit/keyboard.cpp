/*
 * Reads the controller's data port directly for the current scan code, and goes through the BIOS
 * interrupt for buffered keys.
 */
#include "toolkit/keyboard.h"

#include "pc/interrupt_functions.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace toolkit {

std::uint8_t poll_scancode() {
  return static_cast<std::uint8_t>(pc::in8(pc::keyboard_data) - 1);
}

std::uint16_t read_key() {
  return pc::interrupt(pc::Vector::keyboard_bios,
                       {.ax = pc::function_ax(pc::KeyboardFunction::extended_read)})
      .ax;
}

std::uint16_t drain_keys() {
  std::uint16_t last = 0;
  // A set zero flag means an empty buffer, so read_key is called only with a key waiting and does
  // not block.
  while (!pc::interrupt(pc::Vector::keyboard_bios,
                        {.ax = pc::function_ax(pc::KeyboardFunction::extended_status)})
              .zf()) {
    last = read_key();
  }
  return last;
}

}  // namespace toolkit
