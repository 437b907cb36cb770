#include "host/desktop/run_program.h"

#include "host/desktop/command_line.h"
#include "host/desktop/run.h"

namespace mode13 {

int run_program(int argc, char** argv, Program program) {
  const host::Parsed parsed = host::parse_command_line(argc, argv);
  if (parsed.exit_status) {
    return *parsed.exit_status;
  }
  return host::run(parsed.options, program);
}

}  // namespace mode13
