// The entry of a program of the toolkit's on DOS: start.S calls dos_main,
// which keeps what DOS gave the program and calls its main(), whose
// mode13::run_program then runs it (dos/run_program.cpp). C++ does not let a
// program call main by name: mode13_add_program links it as
// mode13_program_main.
#include "dos/program_entry.h"

#include <cstdint>

extern "C" int mode13_program_main(int argc, char** argv);

namespace dos {

Start program_start;

}  // namespace dos

extern "C" int dos_main(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                        std::uint32_t heap_end) {
  dos::program_start = {command_tail, heap_begin, heap_end};
  // DOS gives the command tail, not words: the options are read from it.
  return mode13_program_main(0, nullptr);
}
