// One run of mode13: boot the machine, start the chosen front end, run the
// demonstration, finish the files. Returns the exit status.
#pragma once

#include <cstdint>

#include "host/command_line.h"

namespace host {

int run(const Options& options);

// The BIOS tick count a clock-reading BIOS would hold now: ticks since local
// midnight.
std::uint32_t ticks_since_midnight();

}  // namespace host
