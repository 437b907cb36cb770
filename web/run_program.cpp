// The runner on the page. The module's main() runs once, as it starts, and
// calls mode13::run_program; the program is kept for the page, which starts
// each run (web/exports.cpp). There is no command line: the page's query
// takes its place.
#include "host/run_program.h"

#include "web/program.h"

namespace {

mode13::Program kept_program = nullptr;
mode13::ProgramInfo kept_info;

}  // namespace

namespace web {

const mode13::ProgramInfo* program_info() {
  return kept_program != nullptr ? &kept_info : nullptr;
}

mode13::Program program() {
  return kept_program;
}

}  // namespace web

namespace mode13 {

int run_with_info(int /*argc*/, char** /*argv*/, Program program, const ProgramInfo& info) {
  kept_program = program;
  kept_info = info;
  return 0;
}

}  // namespace mode13
