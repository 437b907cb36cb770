/*
 * Records a machine's input as events stamped with its current moment, and gives such a list back
 * to a machine. On replay each hook call first runs feed(), which hands over the events now due
 * and sets whether live input is let in; the front end comes after it, so it sees the machine as
 * the events left it. next_ marks the first event not yet given.
 */
#include "host/input_replay.h"

#include "pc/virtual/machine.h"

namespace host {

void InputRecorder::key_byte(std::uint8_t byte) {
  events_.push_back({.at = machine_.moment(), .kind = InputKind::key, .byte = byte});
}

void InputRecorder::mouse_moved(std::int16_t x, std::int16_t y) {
  events_.push_back({.at = machine_.moment(), .kind = InputKind::mouse, .x = x, .y = y});
}

void InputRecorder::mouse_buttons(std::uint16_t buttons) {
  events_.push_back({.at = machine_.moment(), .kind = InputKind::buttons, .buttons = buttons});
}

void InputRecorder::waited(std::uint64_t ns) {
  events_.push_back({.at = machine_.moment(), .kind = InputKind::waited, .ns = ns});
}

void RecordingHost::wait_for_key(pc::Machine& machine) {
  const std::uint64_t before = machine.clock().now_ns();
  front_end_.wait_for_key(machine);
  const std::uint64_t after = machine.clock().now_ns();
  // A wait that did not move the clock leaves no event.
  if (after != before) {
    recorder_.waited(after - before);
  }
}

void InputRecorder::keep_until(const pc::Moment& at) {
  std::erase_if(events_, [&](const InputEvent& event) { return !at.reached(event.at); });
}

void apply(const InputEvent& event, pc::Machine& machine) {
  switch (event.kind) {
    case InputKind::key: machine.keyboard().receive(event.byte); break;
    case InputKind::mouse: machine.mouse().move_to(event.x, event.y); break;
    case InputKind::buttons: machine.mouse().set_buttons(event.buttons); break;
    case InputKind::waited: machine.clock().advance_ns(event.ns); break;
  }
}

void ReplayHost::feed(pc::Machine& machine) {
  // Several events can fall due in one call; they are given in list order.
  while (next_ < events_.size() && machine.moment().reached(events_[next_].at)) {
    apply(events_[next_++], machine);
  }
  // Set on each call, so an empty log lets live input in from the first hook on.
  machine.set_live_input(next_ == events_.size());
}

void ReplayHost::take_over(pc::Machine& machine) {
  // given() stays as it was, and pending() turns false.
  events_.resize(next_);
  machine.set_live_input(true);
}

void ReplayHost::keyboard_poll(pc::Machine& machine) {
  feed(machine);
  front_end_.keyboard_poll(machine);
}

void ReplayHost::retrace_poll(pc::Machine& machine) {
  feed(machine);
  front_end_.retrace_poll(machine);
}

// In the recorded run the key that ended this wait came in it; a log edited
// by hand may hold it back to a moment that more waits never reach (a later
// poll), and then its next event comes now, so that no wait lasts for ever.
void ReplayHost::wait_for_key(pc::Machine& machine) {
  feed(machine);
  if (machine.bios_keyboard().count() != 0) {
    return;
  }
  if (next_ < events_.size()) {
    const pc::Moment& at = events_[next_].at;
    const pc::Moment& now = machine.moment();
    // With the next event at poll 41 and the machine at 40, it is given now. If only the key waits
    // are behind, nothing is given, as a further wait can reach it.
    if (at.keyboard_polls > now.keyboard_polls || at.status_polls > now.status_polls) {
      apply(events_[next_++], machine);
      machine.set_live_input(next_ == events_.size());
    }
    return;
  }
  front_end_.wait_for_key(machine);
}

}  // namespace host
