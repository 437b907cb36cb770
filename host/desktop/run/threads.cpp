#include "host/desktop/run/threads.h"

#include <sched.h>

#include <algorithm>

#include "host/desktop/files/recording_format.h"

namespace host {

namespace {
// Past about ten threads the frames' draws, which go one after another,
// set the pace; the rest wait asleep.
constexpr unsigned default_max_threads = 16;
// A video recording's pace is its encoder's, which has threads of its own:
// more drawing beside them only compete with them. A GIF's images are coded
// on the run's threads, so it takes as many as a run without one.
constexpr unsigned default_video_threads = 4;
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
  const bool video =
      !options.record.empty() &&
      format_of_path(options.record).value_or(RecordingFormat::gif) != RecordingFormat::gif;
  const unsigned most = video ? default_video_threads : default_max_threads;
  return std::min(usable_cores(), most);
}

}  // namespace host
