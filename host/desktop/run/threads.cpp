#include "host/desktop/run/threads.h"

#include <sched.h>

#include <algorithm>

namespace host {

namespace {
constexpr unsigned default_max_threads = 4;
}  // namespace

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

unsigned run_threads(const Options& options) {
  if (!options.headless) {
    return 1;
  }
  return options.threads ? *options.threads : std::min(usable_cores(), default_max_threads);
}

}  // namespace host
