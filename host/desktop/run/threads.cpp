#include "host/desktop/run/threads.h"

#include <sched.h>

#include <algorithm>

namespace host {

namespace {
// Past about ten threads the frames' draws, which go one after another,
// set the pace; the rest wait asleep.
constexpr unsigned default_max_threads = 16;
// A recording's pace is its coders', on all but one thread: more beside
// them only compete with them.
constexpr unsigned default_recording_threads = 4;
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
  if (options.threads) {
    return *options.threads;
  }
  const unsigned most = options.record.empty() ? default_max_threads : default_recording_threads;
  return std::min(usable_cores(), most);
}

}  // namespace host
