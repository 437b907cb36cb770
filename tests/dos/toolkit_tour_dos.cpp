// TOUR.COM: the toolkit tour on the real PC. Escape goes into the BIOS
// keyboard buffer first (int 0x16, function 0x05), as the headless virtual PC
// answers the tour's wait for a key.
#include <cstdint>

#include "host/run_program.h"
#include "pc/pc.h"
#include "tests/dos/toolkit_tour.h"

int main(int argc, char** argv) {
  constexpr std::uint16_t escape_key_word = 0x011B;
  pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x0500, .cx = escape_key_word});
  return mode13::run_program(argc, argv, tour::toolkit_tour);
}
