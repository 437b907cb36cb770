// Recording a run's input, and feeding it back.
//
// InputRecorder notes every input the machine receives at the moment it
// arrives; ReplayHost stands between the machine and its front end and
// hands the machine a log's events at their moments, at the start of each
// hook call, before the front end's own work. While a log has events left,
// the machine takes no live input (the front ends ask it), so a person's
// keys and mouse cannot spoil a replay; after its last one the run goes on
// with theirs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "host/input_log.h"
#include "pc/virtual/host.h"
#include "pc/virtual/input_tap.h"

namespace pc {
class Machine;
}

namespace host {

class InputRecorder final : public pc::InputTap {
 public:
  // `machine` must outlive the recorder; its moments stamp the events.
  // `before`: the events the machine had already received (a run gone on
  // from a kept frame).
  explicit InputRecorder(const pc::Machine& machine, std::vector<InputEvent> before = {})
      : machine_(machine), events_(std::move(before)) {}

  void key_byte(std::uint8_t byte) override;
  void mouse_moved(std::int16_t x, std::int16_t y) override;
  void mouse_buttons(std::uint16_t buttons) override;
  // The machine's time a wait for a key lasted.
  void waited(std::uint64_t ns);

  [[nodiscard]] const std::vector<InputEvent>& events() const { return events_; }
  // Forgets the events after `at` (stepping back, then going on anew).
  void keep_until(const pc::Moment& at);
  void clear() { events_.clear(); }

 private:
  const pc::Machine& machine_;
  std::vector<InputEvent> events_;
};

// Stands between the machine and its front end while a run's input is
// recorded: a wait for a key lasts as long as the person took, so the time it
// added to the machine's clock is input too.
class RecordingHost final : public pc::Host {
 public:
  // `front_end` and `recorder` must outlive the host.
  RecordingHost(pc::Host& front_end, InputRecorder& recorder)
      : front_end_(front_end), recorder_(recorder) {}

  void keyboard_poll(pc::Machine& machine) override { front_end_.keyboard_poll(machine); }
  void retrace_poll(pc::Machine& machine) override { front_end_.retrace_poll(machine); }
  void wait_for_key(pc::Machine& machine) override;

 private:
  pc::Host& front_end_;
  InputRecorder& recorder_;
};

// Gives `machine` one event.
void apply(const InputEvent& event, pc::Machine& machine);

class ReplayHost final : public pc::Host {
 public:
  // `front_end` must outlive the host. The first `given` events are taken
  // as given already (a run gone on from a kept frame).
  ReplayHost(pc::Host& front_end, std::vector<InputEvent> events, std::size_t given = 0)
      : front_end_(front_end), events_(std::move(events)), next_(std::min(given, events_.size())) {}

  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;

  // Events given so far.
  [[nodiscard]] std::size_t given() const { return next_; }
  // Whether events are left to give.
  [[nodiscard]] bool pending() const { return next_ < events_.size(); }
  // Drops the events not yet given, and lets live input in.
  void take_over(pc::Machine& machine);

 private:
  void feed(pc::Machine& machine);

  pc::Host& front_end_;
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace host
