// The DOS front end: reads the options, runs a program on the real PC, and
// writes the dump the options ask for, or (/S) makes the program's known
// runs. mode13::run_program calls it (dos/run_program.cpp) with what
// dos_main was given (dos/program_entry.cpp).
#pragma once

#include <cstdint>

#include "host/run_program.h"

namespace dos {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

using Program = int (*)();

// `command_tail` is PSP:0080 (its length byte first); the heap is the
// program's memory in [heap_begin, heap_end), as offsets. `info` names the
// program (upper case in its messages: "MODE13: not enough memory") and
// gives its failure status and known runs. The exit status: the program's
// own, 2 for a bad command line, 1 when the dump cannot be written, the
// program ended with its failure status (one line on standard error) or a
// known run differs.
[[nodiscard]] int run(const std::uint8_t* command_tail, std::uint32_t heap_begin,
                      std::uint32_t heap_end, Program program, const mode13::ProgramInfo& info);

}  // namespace dos
