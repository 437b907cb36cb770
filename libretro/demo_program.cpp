// mode13_libretro: the demonstration, on the fast path (the same pictures as
// the literal procedures, frame by frame).
#include "fast/driver.h"
#include "libretro/core_program.h"

namespace libretro_core {

const CoreProgram& core_program() {
  static constexpr CoreProgram program{
      .name = "mode13", .version = MODE13_VERSION, .entry = fast::main};
  return program;
}

}  // namespace libretro_core
