// The program the page runs: what its main() gave mode13::run_program as
// the module started (web/run_program.cpp).
#pragma once

#include "host/run_program.h"

namespace web {

// Null until main() has run.
[[nodiscard]] const mode13::ProgramInfo* program_info();
[[nodiscard]] mode13::Program program();

}  // namespace web
