#include "host/headless_host.h"

#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace host {

void HeadlessHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  frame_done(machine);
}

// A program waiting for a key shows what it drew for another frame; once the
// frames are done Escape is down, and while it is held its repeats keep
// arriving, so every wait ends and the last byte stays Escape's make code.
void HeadlessHost::wait_for_key(pc::Machine& machine) {
  if (polls_ < frames_ && !cut_short_) {
    frame_done(machine);
    return;
  }
  machine.keyboard().receive(pc::scan::escape);
}

void HeadlessHost::frame_done(pc::Machine& machine) {
  ++polls_;
  time_.frame_done(machine.clock());
  if (stats_ != nullptr) {
    stats_->frame_done();
  }
  const bool sink_failed = hand_frame(sinks_, machine, machine.clock().now_ns());
  // Ended here as Escape ends it: the program ends itself, and the run
  // drops its files.
  cut_short_ = cut_short_ || sink_failed || (stop_requested_ != nullptr && stop_requested_());
  if (!escape_sent_ && (polls_ == frames_ || cut_short_)) {
    machine.keyboard().receive(pc::scan::escape);  // and held from here on
    escape_sent_ = true;
  }
}

void HeadlessHost::retrace_poll(pc::Machine& machine) {
  MachineTime::status_read(machine.clock());
  // Once Escape is down the program has looked at the keyboard: it ends
  // itself, as at any stop.
  if (stop_waiting_ == nullptr || escape_sent_ || stop_requested_ == nullptr ||
      !stop_requested_()) {
    return;
  }
  const std::uint64_t now = machine.clock().now_ns();
  if (!stop_seen_ns_) {
    stop_seen_ns_ = now;
  } else if (now - *stop_seen_ns_ >= 2 * time_.frame_ns()) {
    stop_waiting_();
  }
}

}  // namespace host
