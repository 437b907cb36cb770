// mode13_libretro: the demonstration, on the fast path (the same pictures as
// the literal procedures, frame by frame), with helper threads drawing the
// gradients of coming frames: at 70 frames a second they only run a few
// frames ahead and wait, but a state's load, which runs the program from
// boot to the state's frame, goes at the speed of a headless run.
#include <algorithm>
#include <thread>

#include "fast/driver.h"
#include "libretro/core_program.h"

namespace libretro_core {

namespace {

int demonstration() {
  // One thread a core beside the program's, up to 3, as a headless run takes.
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
  return fast::main_with_helpers(std::min(cores, 4U) - 1);
}

}  // namespace

const CoreProgram& core_program() {
  static constexpr CoreProgram program{
      .name = "mode13", .version = MODE13_VERSION, .entry = demonstration};
  return program;
}

}  // namespace libretro_core
