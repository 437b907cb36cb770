// Test support: a front end whose three hooks do what the test says.
//
//   test_support::FakeHost host;
//   host.on_retrace_poll = test_support::advance_clock(1000);  // 1 us a status read
//   host.on_wait_for_key = test_support::type_key(0x2D);       // x, when the program waits
//   machine.attach(&host);
//
// Each hook is counted. A hook left empty does nothing, except a wait for a
// key, which is answered with Escape pressed and released, so no test hangs;
// the clock moves only when a hook moves it.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"

namespace test_support {

class FakeHost final : public pc::Host {
 public:
  using Hook = std::function<void(pc::Machine&)>;

  void keyboard_poll(pc::Machine& machine) override {
    ++keyboard_polls;
    if (on_keyboard_poll) {
      on_keyboard_poll(machine);
    }
  }
  void retrace_poll(pc::Machine& machine) override {
    ++retrace_polls;
    if (on_retrace_poll) {
      on_retrace_poll(machine);
    }
  }
  void wait_for_key(pc::Machine& machine) override {
    ++waits;
    if (on_wait_for_key) {
      on_wait_for_key(machine);
    } else {
      type_key(0x01)(machine);
    }
  }

  // Make and break code of `make` through the keyboard controller.
  static Hook type_key(std::uint8_t make) {
    return [make](pc::Machine& machine) {
      machine.keyboard().receive(make);
      machine.keyboard().receive(static_cast<std::uint8_t>(make | 0x80));
    };
  }

  Hook on_keyboard_poll;
  Hook on_retrace_poll;
  Hook on_wait_for_key;
  unsigned keyboard_polls = 0;
  unsigned retrace_polls = 0;
  unsigned waits = 0;
};

inline FakeHost::Hook type_key(std::uint8_t make) {
  return FakeHost::type_key(make);
}

inline FakeHost::Hook advance_clock(std::uint64_t ns) {
  return [ns](pc::Machine& machine) { machine.clock().advance_ns(ns); };
}

}  // namespace test_support
