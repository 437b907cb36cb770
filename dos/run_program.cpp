// The runner on DOS: the program on the real PC, with the options of the
// command tail (/T /F /D /S /?).
#include "host/run_program.h"

#include "dos/program_entry.h"
#include "dos/run.h"

namespace mode13 {

int run_with_info(int /*argc*/, char** /*argv*/, Program program, const ProgramInfo& info) {
  const dos::Start& start = dos::program_start;
  return dos::run(start.command_tail, start.heap_begin, start.heap_end, program, info);
}

}  // namespace mode13
