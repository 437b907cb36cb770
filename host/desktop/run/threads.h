// How many threads a run works with.
#pragma once

#include "host/desktop/command_line/command_line.h"

namespace host {

// The cores this process may run on (taskset, a cgroup's cpuset), at least 1.
unsigned usable_cores();

// A headless run is unpaced and may use the other cores: --threads, or one
// a core up to 16 (up to 4 when it records a video: MP4, WebM, Matroska or
// APNG). A window runs on one thread.
unsigned run_threads(const Options& options);

}  // namespace host
