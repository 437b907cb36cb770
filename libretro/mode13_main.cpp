// The demonstration's core: the demonstration on the fast path (the same
// pictures as the literal procedures, frame by frame), which keeps its state
// at a poll so that a state goes on from its frame at once.
#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/run/fast_keeping.h"
#include "host/known_runs.h"
#include "host/run_program.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, demo::main,
                             {.name = "mode13",
                              .failure_status = demo::exit_out_of_memory,
                              .failure_message = "out of memory",
                              .fast_program = fast::main_with_helpers,
                              .fast_keeping = &host::fast_keeping,
                              .known_runs = host::demonstration_runs});
}
