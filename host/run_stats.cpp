#include "host/run_stats.h"

#include <cstdio>

namespace host {

void RunStats::frame_done() {
  last_frame_ = Clock::now();
  if (frames_++ == 0) {
    first_frame_ = last_frame_;
  }
}

std::string RunStats::summary() const {
  using Seconds = std::chrono::duration<double>;
  const double to_first = Seconds(first_frame_ - start_).count();
  const double frames_time = Seconds(last_frame_ - first_frame_).count();
  // The first frame's own time is not seen apart from the set-up: take it as
  // the mean of the others.
  const double frame_mean = frames_ > 1 ? frames_time / static_cast<double>(frames_ - 1) : 0.0;
  const double setup = frames_ > 0 ? to_first - frame_mean : 0.0;
  const double rate = frames_time > 0 ? static_cast<double>(frames_ - 1) / frames_time : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "set-up %.1f ms, %llu frames drawn, %.1f frames/s",
                setup * 1000.0, static_cast<unsigned long long>(frames_), rate);
  return line;
}

}  // namespace host
