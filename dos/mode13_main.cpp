// MODE13.COM: the demonstration on the real PC (the literal procedures: the
// fast path's tables do not fit a .COM program), with its three reference
// runs for /S.
#include "demo/driver.h"
#include "host/known_runs.h"
#include "host/run_program.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, demo::main,
                             {.name = "mode13",
                              .failure_status = demo::exit_out_of_memory,
                              .failure_message = "not enough memory",
                              .known_runs = host::demonstration_runs});
}
