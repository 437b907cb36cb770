// MODE13.COM: the demonstration on the real PC.
#include <cstdint>

#include "demo/driver.h"
#include "dos/run.h"

extern "C" int dos_main(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                        std::uint32_t heap_end) {
  return dos::run(command_tail, heap_begin, heap_end, demo::main);
}
