#include "pc/virtual/keyboard_controller.h"

namespace pc {

void KeyboardController::receive(std::uint8_t byte) {
  last_byte_ = byte;
  bios_.interrupt(byte);
}

}  // namespace pc
