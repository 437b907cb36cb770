// The keyboard controller's output side.
//
//   port  access  register
//   0x60  r       data: the last byte received from the keyboard
//
// Bytes arrive in scan code set 1: a make code when a key goes down (again at
// every automatic repeat), the make code + 0x80 when it comes up, 0xE0 before
// the codes of the enhanced keyboard's extra keys. Each byte raises the
// keyboard interrupt, whose BIOS handler fills the key buffer. Reading the
// port neither waits nor changes anything.
#pragma once

#include <cstdint>

#include "pc/virtual/bios_keyboard.h"
#include "pc/virtual/input_tap.h"

namespace pc {

class KeyboardController {
 public:
  // The keyboard's self-test result, the first byte it sends after power-on.
  static constexpr std::uint8_t self_test_passed = 0xAA;

  explicit KeyboardController(BiosKeyboard& bios) : bios_(bios) {}

  void reset() { last_byte_ = self_test_passed; }
  // A byte from the keyboard: it becomes the data byte, then the BIOS's
  // keyboard interrupt runs.
  void receive(std::uint8_t byte);
  // Told of every byte received (nullptr: nobody).
  void set_tap(InputTap* tap) { tap_ = tap; }
  [[nodiscard]] std::uint8_t data() const { return last_byte_; }
  // The data byte put back as it was (a kept point): no byte is received.
  void restore(std::uint8_t data) { last_byte_ = data; }

 private:
  BiosKeyboard& bios_;
  std::uint8_t last_byte_ = self_test_passed;
  InputTap* tap_ = nullptr;
};

}  // namespace pc
