// TEXT.COM: the text tour on the real PC.
#include <cstdint>

#include "dos/run.h"
#include "tests/dos/text_tour.h"

extern "C" int dos_main(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                        std::uint32_t heap_end) {
  return dos::run(command_tail, heap_begin, heap_end, tour::text_tour);
}
