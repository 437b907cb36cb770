// The DOS front end: reads the options, runs a program on the real PC, and
// writes the dump the options ask for.
//
//   extern "C" int dos_main(const std::uint8_t* tail, std::uint32_t heap_begin,
//                           std::uint32_t heap_end) {
//     return dos::run(tail, heap_begin, heap_end, demo::main);
//   }
#pragma once

#include <cstdint>

namespace dos {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

using Program = int (*)();

// `command_tail` is PSP:0080 (its length byte first); the heap is the
// program's memory in [heap_begin, heap_end), as offsets. The exit status:
// the program's own, 2 for a bad command line, 1 when the dump cannot be
// written or the program ran out of memory (one line on standard error).
[[nodiscard]] int run(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                      std::uint32_t heap_end, Program program);

}  // namespace dos
