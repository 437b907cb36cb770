// What a core runs: each core (the demonstration's mode13_libretro, a
// toolkit program's own) defines core_program() in a file of its own and
// links it with the core library (mode13_add_libretro_core in CMakeLists.txt).
#pragma once

namespace libretro_core {

struct CoreProgram {
  const char* name;     // the core's name in the frontend, and in its states
  const char* version;  // shown beside it
  int (*entry)();       // the program: set_video_mode(1), draw, poll_scancode() ...
};

[[nodiscard]] const CoreProgram& core_program();

}  // namespace libretro_core
