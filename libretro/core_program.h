// What a core runs: the program of the sources it was built from
// (mode13_add_libretro_core), whose main() hands it to mode13::run_program
// as in every edition. The core calls that main() once, as the page calls
// its module's, and keeps what it was given (libretro/run_program.cpp).
#pragma once

namespace libretro_core {

struct CoreProgram {
  const char* name;     // the core's name in the frontend, and in its states
  const char* version;  // shown beside it
  int (*entry)();       // the program: set_video_mode(1), draw, poll_scancode() ...
};

// The program, from its main(); the first call runs that main().
[[nodiscard]] const CoreProgram& core_program();

}  // namespace libretro_core
