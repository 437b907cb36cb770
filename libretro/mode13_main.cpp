// The demonstration's core: the demonstration on the fast path (the same
// pictures as the literal procedures, frame by frame).
#include "demo/driver.h"
#include "fast/driver.h"
#include "host/known_runs.h"
#include "host/run_program.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, demo::main,
                             {.name = "mode13",
                              .failure_status = demo::exit_out_of_memory,
                              .failure_message = "out of memory",
                              .fast_program = fast::main_with_helpers,
                              .known_runs = host::demonstration_runs});
}
