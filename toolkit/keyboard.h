// The keyboard: the controller's last byte, and the BIOS key buffer.
//
//   if (poll_scancode() == 0) { /* Escape is down */ }
//   std::uint16_t key = read_key();      // waits; scan code << 8 | character
//
// poll_scancode neither reads nor empties the BIOS buffer.
#pragma once

#include <cstdint>

namespace toolkit {

// The controller's last byte minus one (mod 256): 0 while the last byte is
// Escape's make code.
std::uint8_t poll_scancode();
// Waits for the next key and takes it out of the BIOS buffer.
std::uint16_t read_key();
// Empties the BIOS buffer; returns the last key word taken, 0 if none.
std::uint16_t drain_keys();

}  // namespace toolkit
