#include "host/headless_host.h"

#include "pc/virtual/crt_timing.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {
constexpr std::uint8_t escape_make = 0x01;
constexpr std::uint8_t escape_break = 0x81;
}  // namespace

void HeadlessHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  ++polls_;
  machine.clock().advance_ns(frame_ns_);
  if (stats_ != nullptr) {
    stats_->frame_done();
  }
  for (FrameSink* sink : sinks_) {
    sink->frame_drawn(machine, machine.clock().now_ns());
  }
  if (polls_ == frames_) {
    machine.keyboard().receive(escape_make);  // and held from here on
  }
}

void HeadlessHost::retrace_poll(pc::Machine& machine) {
  machine.clock().advance_ns(pc::line_ns);
}

void HeadlessHost::wait_for_key(pc::Machine& machine) {
  machine.keyboard().receive(escape_make);
  machine.keyboard().receive(escape_break);
}

}  // namespace host
