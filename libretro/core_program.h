// What a core runs: the program of the sources it was built from
// (mode13_add_libretro_core), whose main() hands it to mode13::run_program
// as in every edition. The core calls that main() once, as the page calls
// its module's, and keeps what it was given (libretro/run_program.cpp).
#pragma once

#include "host/program_keeping.h"

namespace libretro_core {

struct CoreProgram {
  const char* name;     // the core's name in the frontend, and in its states
  const char* version;  // shown beside it
  int (*entry)();       // the program: set_video_mode(1), draw, poll_scancode() ...
  // How the entry keeps its state at a poll and goes on from it, with up to
  // `helpers` threads (null: it does not, and a state's load runs it from
  // boot).
  const host::ProgramKeeping* keeping;
  unsigned helpers;
};

// The program, from its main(); the first call runs that main().
[[nodiscard]] const CoreProgram& core_program();

}  // namespace libretro_core
