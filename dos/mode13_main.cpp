// MODE13.COM: the demonstration on the real PC, by the fast path where the
// program's memory holds its tables (dos/run.cpp), else by the literal
// procedures, with its three reference runs for /S.
#include "demo/driver.h"
#include "fast/driver.h"
#include "host/known_runs.h"
#include "host/run_program.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, demo::main,
                             {.name = "mode13",
                              .failure_status = demo::exit_out_of_memory,
                              .failure_message = "not enough memory",
                              .fast_program = fast::main_with_helpers,
                              .known_runs = host::demonstration_runs});
}
