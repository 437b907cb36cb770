#include "host/progress_bar.h"

namespace host {

// Placeholder until the recorder's progress display lands.
ProgressBar::ProgressBar(std::uint64_t total_frames, bool enabled)
    : total_(total_frames), enabled_(enabled) {}

void ProgressBar::frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) { ++done_; }

void ProgressBar::finish() {}

}  // namespace host
