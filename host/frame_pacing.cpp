/*
 * Works out sleep deadlines and present slots from the times passed in, keeping only the
 * schedule's origins and the last slot between calls.
 */
#include "host/frame_pacing.h"

namespace host {

std::uint64_t ClockPacer::due(std::uint64_t machine_ns, std::uint64_t now_ns) {
  if (slowdown_ == unpaced) {
    return now_ns;
  }
  // A machine clock behind its origin would wrap the unsigned subtraction, so it starts afresh
  // instead.
  if (started_ && machine_ns >= machine_origin_ns_) {
    const std::uint64_t due_ns = host_origin_ns_ + (machine_ns - machine_origin_ns_) * slowdown_;
    if (now_ns <= due_ns + max_lag_ns) {
      return due_ns > now_ns ? due_ns : now_ns;
    }
  }
  started_ = true;
  host_origin_ns_ = now_ns;
  machine_origin_ns_ = machine_ns;
  return now_ns;
}

bool PresentSchedule::due(std::uint64_t now_ns) {
  if (refresh_ns_ == 0) {
    return true;
  }
  // With a refresh of 10, times 10 to 19 share slot 1.
  const std::uint64_t slot = now_ns / refresh_ns_;
  if (slot == last_slot_) {
    return false;
  }
  last_slot_ = slot;
  return true;
}

}  // namespace host
