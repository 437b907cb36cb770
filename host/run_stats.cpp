#include "host/run_stats.h"

#include <cstdio>

namespace host {

void RunStats::frame_done() {
  last_frame_ = Clock::now();
  if (frames_++ == 0) {
    first_frame_ = last_frame_;
  }
}

std::string RunStats::summary(std::uint32_t ticks) const {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  using Seconds = std::chrono::duration<double>;
  // A time as measured, never a difference of estimates: the first frame
  // cannot be told apart from the set-up before it, so it counts with it.
  const double setup_ms = frames_ > 0 ? Milliseconds(first_frame_ - start_).count() : 0.0;
  const double frames_time = Seconds(last_frame_ - first_frame_).count();
  const double rate = frames_time > 0 ? static_cast<double>(frames_ - 1) / frames_time : 0.0;
  char line[200];
  std::snprintf(line, sizeof line, "ticks %lu, set-up %.1f ms, %llu frames drawn, %.1f frames/s",
                static_cast<unsigned long>(ticks), setup_ms,
                static_cast<unsigned long long>(frames_), rate);
  return line;
}

}  // namespace host
