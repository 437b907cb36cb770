// TOUR.COM: the toolkit tour on the real PC. Escape goes into the BIOS
// keyboard buffer first (int 0x16, function 0x05), as the headless virtual PC
// answers the tour's wait for a key.
#include <cstdint>

#include "dos/run.h"
#include "pc/pc.h"
#include "tests/dos/toolkit_tour.h"

extern "C" int dos_main(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                        std::uint32_t heap_end) {
  constexpr std::uint16_t escape_key_word = 0x011B;
  pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x0500, .cx = escape_key_word});
  return dos::run(command_tail, heap_begin, heap_end, tour::toolkit_tour);
}
