// A machine's state copied out and put back onto another: from then on the
// two answer every request alike, as the first would have gone on.
#include "pc/virtual/machine_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// What a machine goes through before its state is kept: each leaves
// something in a device that a later request can see.
struct History {
  std::string name;
  std::function<void(pc::Machine&)> run;
};

const std::vector<History>& histories() {
  static const std::vector<History> all = {
      {"mode 0x13, the screen and the DAC written, the index mid-entry",
       [](pc::Machine& m) {
         m.interrupt(pc::Vector::video_bios, {.ax = 0x0013});
         m.video_memory()[0] = 7;
         m.video_memory()[63999] = 200;
         m.out8(pc::dac_write_index, 250);
         for (std::uint8_t v = 1; v <= 20; v = static_cast<std::uint8_t>(v + 1)) {
           m.out8(pc::dac_data, v);
         }
         m.out8(pc::dac_read_index, 3);
         static_cast<void>(m.in8(pc::dac_data));
       }},
      {"keys in the BIOS's buffer, Shift held, an extended prefix last",
       [](pc::Machine& m) {
         for (const int byte : {0x2A, 0x1E, 0x9E, 0x30, 0xE0}) {
           m.keyboard().receive(static_cast<std::uint8_t>(byte));
         }
       }},
      {"the mouse moved, pressed, limited",
       [](pc::Machine& m) {
         m.interrupt(pc::Vector::mouse_driver, {.ax = 0x0000});
         m.interrupt(pc::Vector::mouse_driver, {.ax = 0x0007, .cx = 10, .dx = 500});
         m.mouse().move_to(300, 150);
         m.mouse().set_buttons(1);
         m.mouse().set_buttons(0);
         m.mouse().move_to(20, 40);
       }},
      {"text mode, the 8 x 8 font, the attribute controller's flip-flop at its value",
       [](pc::Machine& m) {
         m.interrupt(pc::Vector::video_bios, {.ax = 0x0003});
         m.interrupt(pc::Vector::video_bios, {.ax = 0x1112});
         m.text_memory()[10] = 'A';
         static_cast<void>(m.in8(pc::input_status));
         m.out8(pc::attribute_index_value, 0x10);
       }},
      {"time gone by: ticks, the retrace, the counts of polls",
       [](pc::Machine& m) {
         m.clock().advance_ns(7'654'321'000);
         for (int i = 0; i < 5; ++i) {
           static_cast<void>(m.in8(pc::input_status));
           static_cast<void>(m.in8(pc::keyboard_data));
           m.clock().advance_ns(1'234'567);
         }
       }},
  };
  return all;
}

// The same requests on each machine, and what they answered.
std::vector<std::uint32_t> probe(pc::Machine& m) {
  std::vector<std::uint32_t> seen;
  const auto regs = [&seen](const pc::Registers& r) {
    seen.insert(seen.end(), {r.ax, r.bx, r.cx, r.dx, r.flags});
  };
  seen.push_back(m.in8(pc::keyboard_data));
  seen.push_back(m.in8(pc::dac_data));
  seen.push_back(m.in8(pc::attribute_index_value));
  m.out8(pc::attribute_index_value, 0x30);
  seen.push_back(m.in8(pc::attribute_value_read));
  seen.push_back(m.peek32(0x40, 0x6C));
  seen.push_back(m.peek8(0x40, 0x17));  // the shift keys' flags
  regs(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1100}));
  regs(m.interrupt(pc::Vector::mouse_driver, {.ax = 0x0003}));
  regs(m.interrupt(pc::Vector::mouse_driver, {.ax = 0x0005, .bx = 0}));
  regs(m.interrupt(pc::Vector::video_bios, {.ax = 0x0F00}));
  m.keyboard().receive(0x35);  // after the prefix: the grey slash, or not
  // Every key in the buffer, in order.
  for (int key = 0; key < 20; ++key) {
    const pc::Registers status = m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1100});
    if ((status.flags & pc::Registers::zero_flag) != 0) {
      break;
    }
    regs(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000}));
  }
  m.clock().advance_ns(3'000'000);
  seen.push_back(m.in8(pc::input_status));
  seen.push_back(m.peek32(0x40, 0x6C));
  seen.push_back(static_cast<std::uint32_t>(m.moment().keyboard_polls));
  seen.push_back(static_cast<std::uint32_t>(m.moment().status_polls));
  for (const std::uint8_t level : m.dac().levels()) {
    seen.push_back(level);
  }
  seen.push_back(m.boot_ticks());
  seen.push_back(static_cast<std::uint32_t>(m.video_bios().font_loads()));
  return seen;
}

TEST(MachineState, PutBackOntoAnotherMachineItAnswersAsTheFirstGoesOn) {
  for (const History& history : histories()) {
    SCOPED_TRACE(history.name);
    test_support::FreshMachine first({.tick_count = 1000});
    for (const History& step : histories()) {
      step.run(first);
      if (&step == &history) {
        break;
      }
    }
    const auto kept = std::make_unique<pc::MachineState>();
    first.save(*kept);

    test_support::FreshMachine second({.tick_count = 99, .mouse_installed = false});
    test_support::FreshMachine fresh({.tick_count = 99, .mouse_installed = false});
    second.restore(*kept);
    const std::vector<std::uint32_t> went_on = probe(first);
    EXPECT_EQ(probe(second), went_on);
    EXPECT_NE(probe(fresh), went_on);  // the probes see what the history left
    EXPECT_TRUE(std::equal(first.video_memory().begin(), first.video_memory().end(),
                           second.video_memory().begin()));
    EXPECT_TRUE(std::equal(first.text_memory().begin(), first.text_memory().end(),
                           second.text_memory().begin()));
    EXPECT_EQ(first.moment(), second.moment());
    EXPECT_EQ(first.clock().now_ns(), second.clock().now_ns());
  }
}

// The front end's part stays: the restored machine keeps its own host and
// tap, and its live-input setting.
TEST(MachineState, LeavesTheFrontEndsPartAlone) {
  struct CountingTap final : pc::InputTap {
    int bytes = 0;
    void key_byte(std::uint8_t /*byte*/) override { ++bytes; }
    void mouse_moved(std::int16_t /*x*/, std::int16_t /*y*/) override {}
    void mouse_buttons(std::uint16_t /*buttons*/) override {}
  } tap;
  test_support::FreshMachine first;
  first.keyboard().receive(0x1E);
  const auto kept = std::make_unique<pc::MachineState>();
  first.save(*kept);
  test_support::FreshMachine second;
  second.set_input_tap(&tap);
  second.set_live_input(false);
  second.restore(*kept);
  EXPECT_EQ(tap.bytes, 0);  // putting the data byte back is no input
  second.keyboard().receive(0x30);
  EXPECT_EQ(tap.bytes, 1);
  EXPECT_FALSE(second.live_input());
  second.set_input_tap(nullptr);
}

}  // namespace
