// One run: boot the machine, start the chosen front end, run the program,
// finish the files. Returns the exit status.
#pragma once

#include <cstdint>

#include "host/desktop/command_line.h"

namespace host {

// `program` runs on the machine; the demonstration's own status values are
// the ones it answers with (demo::exit_out_of_memory: "out of memory").
int run(const Options& options, int (*program)());

// The BIOS tick count a clock-reading BIOS would hold now: ticks since local
// midnight.
std::uint32_t ticks_since_midnight();

}  // namespace host
