// The demonstration's page: the demonstration on the fast path, which keeps
// points for the page's Back, Frame and slider (the page's &plain runs the
// literal procedures), with its three reference runs for
// ?self-check and its stage inspector for the page's "Look inside" panel.
#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/run/fast_keeping.h"
#include "host/known_runs.h"
#include "host/run_program.h"
#include "inspect/demo_inspector.h"

int main(int argc, char** argv) {
  static inspect::DemoInspector inspector;
  return mode13::run_program(argc, argv, demo::main,
                             {.name = "mode13",
                              .failure_status = demo::exit_out_of_memory,
                              .failure_message = "out of memory",
                              .fast_program = fast::main_with_helpers,
                              .fast_keeping = &host::fast_keeping,
                              .known_runs = host::demonstration_runs,
                              .inspector = &inspector});
}
