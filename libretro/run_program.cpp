// The runner in a libretro core. The core calls the program's main() once,
// when the frontend initialises it; main() calls mode13::run_program, which
// here only keeps the program and what it says of itself, for the core to
// run a frame at a time. There is no command line: the core's options take
// its place.
#include "host/run_program.h"

#include <algorithm>
#include <thread>

#include "libretro/core_program.h"

// The program's main(), by another name (mode13_add_libretro_core links it
// so), as a core cannot refer to main() itself.
extern "C" int mode13_program_main(int argc, char** argv);

namespace {

mode13::Program kept_program = nullptr;
mode13::ProgramInfo kept_info;
unsigned fast_helpers = 0;

// On the faster path where the program has one, with helper threads as a
// headless run has them (one a core beside the program's, up to 3): at 70
// frames a second they only run a few frames ahead and wait, but a state's
// load that runs the program from boot to the state's frame (one without a
// point) goes at the speed of a headless run.
int run_fast() {
  return kept_info.fast_program(fast_helpers);
}

}  // namespace

namespace mode13 {

int run_with_info(int /*argc*/, char** /*argv*/, Program program, const ProgramInfo& info) {
  kept_program = program;
  kept_info = info;
  return 0;
}

}  // namespace mode13

namespace libretro_core {

const CoreProgram& core_program() {
  static const CoreProgram program = [] {
    char name[] = "core";
    char* argv[] = {name, nullptr};
    (void)mode13_program_main(1, argv);
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
    fast_helpers = std::min(cores, 4U) - 1;
    return CoreProgram{
        .name = kept_info.name != nullptr ? kept_info.name : "mode13_program",
        .version = kept_info.version != nullptr ? kept_info.version : "",
        .entry = kept_info.fast_program != nullptr ? run_fast : kept_program,
        .keeping = kept_info.fast_program != nullptr ? kept_info.fast_keeping : nullptr,
        .helpers = fast_helpers,
    };
  }();
  return program;
}

}  // namespace libretro_core
