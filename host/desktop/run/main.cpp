/*
 * Passes the demonstration's literal and fast entry points to mode13::run_program, with its
 * failure status, known runs and stage inspector, and exits with the status that comes back.
 */
#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/run/fast_keeping.h"
#include "host/known_runs.h"
#include "host/run_program.h"
#include "inspect/demo_inspector.h"

// The demonstration on the fast path; --plain runs the literal procedures.
int main(int argc, char** argv) {
  // Static, so the pointer handed over below does not depend on main's frame.
  static inspect::DemoInspector inspector;
  return mode13::run_program(
      argc, argv, demo::main,
      {.name = "mode13",
       .summary = "a classic 320 x 200, 256-colour PC demonstration, on a virtual PC",
       .failure_status = demo::exit_out_of_memory,
       .failure_message = "out of memory",
       .fast_program = fast::main_with_helpers,
       .fast_keeping = &host::fast_keeping,
       .known_runs = host::demonstration_runs,
       .inspector = &inspector});
}
