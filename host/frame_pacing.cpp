#include "host/frame_pacing.h"

namespace host {

std::uint64_t FramePacer::frame_done(std::uint64_t now_ns) {
  if (frame_ns_ == 0) {
    return now_ns;
  }
  due_ns_ += frame_ns_;
  if (!started_ || now_ns > due_ns_ + max_lag_ns) {
    started_ = true;
    due_ns_ = now_ns;
  }
  return due_ns_ > now_ns ? due_ns_ : now_ns;
}

bool PresentSchedule::due(std::uint64_t now_ns) {
  if (refresh_ns_ == 0) {
    return true;
  }
  const std::uint64_t slot = now_ns / refresh_ns_;
  if (slot == last_slot_) {
    return false;
  }
  last_slot_ = slot;
  return true;
}

}  // namespace host
