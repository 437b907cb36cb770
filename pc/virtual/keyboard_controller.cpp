/*
 * Shows each keyboard byte to the tap, then stores it before the BIOS handler runs.
 */
#include "pc/virtual/keyboard_controller.h"

namespace pc {

void KeyboardController::receive(std::uint8_t byte) {
  if (tap_ != nullptr) {
    tap_->key_byte(byte);
  }
  last_byte_ = byte;
  bios_.interrupt(byte);
}

}  // namespace pc
