// The input log's text: what it writes reads back the same, hand-written
// logs read as documented, and every kind of bad log is told by its line.
// And the replay: events reach the machine at their moments, and the
// recorder stamps what it sees with them.
#include "host/input_log.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "host/input_replay.h"
#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

using host::InputEvent;
using host::InputKind;
using host::InputLog;
using host::InputLogFault;

constexpr const char* header =
    "mode13 input log 1\n"
    "program paint\n"
    "version paint (mode13 1.0.0)\n"
    "ticks 12345\n"
    "fps 70\n"
    "frames 523\n";

InputLog parsed(const std::string& text) {
  auto result = host::parse_input_log(text);
  if (const auto* fault = std::get_if<InputLogFault>(&result)) {
    ADD_FAILURE() << "line " << fault->line << ": " << fault->fault;
    return {};
  }
  return std::get<InputLog>(result);
}

// The example of the format's own description, read as it says.
TEST(InputLog, ReadsTheDocumentedExample) {
  const InputLog log = parsed(std::string(header) +
                              "# moment (keyboard polls, status polls, key waits), then the event\n"
                              "12 5400 0 key 1e 9e\n"
                              "\n"
                              "15 6750 0 mouse 320 -4\n"
                              "15 6750 2 buttons 5\n"
                              "end\n");
  EXPECT_EQ(log.program, "paint");
  EXPECT_EQ(log.version, "paint (mode13 1.0.0)");
  EXPECT_EQ(log.ticks, 12345U);
  EXPECT_EQ(log.fps, 70U);
  EXPECT_EQ(log.frames, 523U);
  EXPECT_EQ(log.program_line, 2U);
  EXPECT_EQ(log.version_line, 3U);
  const std::vector<InputEvent> want = {
      {.at = {12, 5400, 0}, .kind = InputKind::key, .byte = 0x1E},
      {.at = {12, 5400, 0}, .kind = InputKind::key, .byte = 0x9E},
      {.at = {15, 6750, 0}, .kind = InputKind::mouse, .x = 320, .y = -4},
      {.at = {15, 6750, 2}, .kind = InputKind::buttons, .buttons = 5},
  };
  EXPECT_EQ(log.events, want);
}

TEST(InputLog, WhatItWritesReadsBackTheSame) {
  InputLog log{.program = "mode13",
               .version = "mode13 1.0.0",
               .ticks = 4294967295U,
               .fps = 10000,
               .frames = 0,
               .events = {}};
  EXPECT_TRUE(parsed(host::format_input_log(log)).events.empty());
  EXPECT_EQ(parsed(std::string(header) + "end").frames, 523U);  // its end of line left out
  // Key bytes of one moment share a line; of the next moment they do not.
  for (int i = 0; i < 20; ++i) {
    log.events.push_back({.at = {3, 0, 0}, .byte = static_cast<std::uint8_t>(0xE0 + i % 2)});
  }
  log.events.push_back({.at = {3, 1, 0}, .byte = 0x01});
  log.events.push_back({.at = {3, 1, 0}, .kind = InputKind::mouse, .x = -32768, .y = 32767});
  log.events.push_back({.at = {9, 1, 7}, .kind = InputKind::buttons, .buttons = 3});
  log.events.push_back({.at = {9, 1, 7}, .byte = 0x81});
  log.events.push_back({.at = {9, 1, 8}, .kind = InputKind::waited, .ns = 18446744073709551615U});
  const std::string text = host::format_input_log(log);
  EXPECT_NE(text.find("\n3 0 0 key e0 e1 e0 e1 e0 e1 e0 e1 e0 e1 e0 e1 e0 e1 e0 e1\n"
                      "3 0 0 key e0 e1 e0 e1\n3 1 0 key 01\n3 1 0 mouse -32768 32767\n"
                      "9 1 7 buttons 3\n9 1 7 key 81\n9 1 8 waited 18446744073709551615\nend\n"),
            std::string::npos)
      << text;
  const InputLog back = parsed(text);
  EXPECT_EQ(back.events, log.events);
  EXPECT_EQ(back.ticks, log.ticks);
  EXPECT_EQ(back.fps, log.fps);
  EXPECT_EQ(back.program, log.program);
  EXPECT_EQ(back.version, log.version);
}

// Each bad log gives its first fault and the line it is on.
TEST(InputLog, BadLogsNameTheLineAndTheFault) {
  const std::string h = header;
  const struct {
    std::string text;
    std::size_t line;
    const char* fault;
  } cases[] = {
      {"", 1, "empty"},
      {"mode13 input log 2\n" + h.substr(h.find('\n') + 1) + "end\n", 1, "version 2"},
      {"mode13 input log one\nend\n", 1, "not an input log version"},
      {"GIF89a\n", 1, "not an input log"},
      {h + "12 0 0 key 1e\nen", 8, "no end of line"},
      {h + "end\n# after\nend", 9, "no end of line"},
      {h + "12 0 0 key 1e\n13 0 0 ke", 8, "no end of line"},
      {h + "12 0 0 key 1e\n", 7, "no 'end' line"},
      {h + "end\n12 0 0 key 1e\n", 8, "after the 'end'"},
      {h + "12 0 0 jump 3\nend\n", 7, "unknown event 'jump'"},
      {h + "12 0 0 key 1g\nend\n", 7, "two hexadecimal digits"},
      {h + "12 0 0 key 100\nend\n", 7, "two hexadecimal digits"},
      {h + "12 0 0 key\nend\n", 7, "one or more bytes"},
      {h + "12 0 0 mouse 1\nend\n", 7, "'mouse' takes two"},
      {h + "12 0 0 mouse 1 40000\nend\n", 7, "'mouse' takes two"},
      {h + "12 0 0 buttons 8\nend\n", 7, "from 0 to 7"},
      {h + "12 0 0 waited -5\nend\n", 7, "'waited' takes nanoseconds"},
      {h + "12 0 0 waited 18446744073709551616\nend\n", 7, "'waited' takes nanoseconds"},
      {h + "12 0 key 1e\nend\n", 7, "three counts"},
      {h + "-1 0 0 key 1e\nend\n", 7, "unknown line"},
      {h + "12 5 0 key 1e\n12 4 0 key 9e\nend\n", 8, "comes before"},
      {h + "12 0 0 key 1e\nticks 3\nend\n", 8, "after the events"},
      {h + "colour blue\nend\n", 7, "unknown line 'colour'"},
      {h + "fps 60\nend\n", 7, "'fps' given twice"},
      {"mode13 input log 1\nprogram paint\nversion v\nticks 1\nfps 70\nend\n", 6,
       "no 'frames' line"},
      {"mode13 input log 1\nprogram paint\nversion v\nticks 1\nframes 1\n1 0 0 key 01\nend\n", 6,
       "no 'fps' line"},
      {"mode13 input log 1\nprogram paint\nversion v\nticks 1\nfps 0\nframes 1\nend\n", 5,
       "from 1 to 10000"},
      {"mode13 input log 1\nprogram paint\nversion v\nticks 4294967296\nend\n", 4,
       "from 0 to 4294967295"},
      {"mode13 input log 1\nprogram\nend\n", 2, "the program's name"},
      {"mode13 input log 1\nprogram pa\x1b[2Jint\nend\n", 2, "control character"},
      {"mode13 input log 1\nprogram paint\nversion 1.0\r\r\nend\n", 3, "control character"},
      {"mode13 input log 1\nprogram paint\nversion 1.0\tbeta\nend\n", 3, "control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = host::parse_input_log(c.text);
    ASSERT_TRUE(std::holds_alternative<InputLogFault>(result));
    const InputLogFault& fault = std::get<InputLogFault>(result);
    EXPECT_EQ(fault.line, c.line) << fault.fault;
    EXPECT_NE(fault.fault.find(c.fault), std::string::npos) << fault.fault;
  }
}

TEST(InputLog, AnotherProgramOrVersionIsToldByItsHeaderLine) {
  const InputLog log = parsed(std::string(header) + "end\n");
  EXPECT_FALSE(host::check_input_log_maker(log, "paint", "paint (mode13 1.0.0)"));
  const auto program = host::check_input_log_maker(log, "mode13", "mode13 1.0.0");
  ASSERT_TRUE(program);
  EXPECT_EQ(program->line, 2U);
  EXPECT_EQ(program->fault, "the log is of 'paint', not of 'mode13'");
  const auto version = host::check_input_log_maker(log, "paint", "paint (mode13 1.1.0)");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->line, 3U);
  EXPECT_EQ(version->fault, "the log is of paint (mode13 1.0.0), not of paint (mode13 1.1.0)");
}

// A front end of the test's: counts its calls, and what the machine holds
// when each is made.
class Watching final : public pc::Host {
 public:
  void keyboard_poll(pc::Machine& machine) override { seen.push_back(machine.keyboard().data()); }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override { ++waits; }
  std::vector<std::uint8_t> seen;
  int waits = 0;
};

// Events come in at the first hook call that reaches their moment, before
// the front end's own work; live input is off until the last one is in.
// What a recorder sees then is stamped with the moments the log gave.
TEST(ReplayHost, EventsArriveAtTheirMomentsAndARecorderStampsThemSo) {
  test_support::FreshMachine machine;
  const std::vector<InputEvent> events = {
      {.at = {2, 0, 0}, .byte = 0x1E},  // at the second keyboard poll
      {.at = {2, 3, 0}, .byte = 0x9E},  // at the third status read after it
      {.at = {4, 0, 0}, .kind = InputKind::mouse, .x = 100, .y = 50},
      {.at = {4, 0, 0}, .kind = InputKind::buttons, .buttons = 1},
  };
  Watching front_end;
  host::ReplayHost replay(front_end, events);
  host::InputRecorder recorder(machine);
  machine.set_input_tap(&recorder);
  machine.attach(&replay);
  machine.set_live_input(false);
  std::vector<std::uint8_t> read;
  read.push_back(pc::in8(pc::keyboard_data));  // 1
  read.push_back(pc::in8(pc::keyboard_data));  // 2: 1e
  for (int i = 0; i < 3; ++i) {
    static_cast<void>(pc::in8(pc::input_status));
  }
  read.push_back(pc::in8(pc::keyboard_data));  // 3: 9e
  EXPECT_FALSE(machine.live_input());
  EXPECT_EQ(machine.mouse().state().buttons, 0);
  read.push_back(pc::in8(pc::keyboard_data));  // 4: the mouse
  EXPECT_TRUE(machine.live_input());
  machine.attach(nullptr);
  machine.set_input_tap(nullptr);
  EXPECT_EQ(read, (std::vector<std::uint8_t>{0xAA, 0x1E, 0x9E, 0x9E}));
  EXPECT_EQ(front_end.seen, (std::vector<std::uint8_t>{0xAA, 0x1E, 0x9E, 0x9E}));
  EXPECT_EQ(machine.mouse().state().x, 100);
  EXPECT_EQ(machine.mouse().state().buttons, 1);
  const std::vector<InputEvent> stamped = {
      {.at = {2, 0, 0}, .byte = 0x1E},
      {.at = {2, 3, 0}, .byte = 0x9E},
      {.at = {4, 3, 0}, .kind = InputKind::mouse, .x = 100, .y = 50},
      {.at = {4, 3, 0}, .kind = InputKind::buttons, .buttons = 1},
  };
  EXPECT_EQ(recorder.events(), stamped);
}

// A wait for a key takes the key the log has for it; when the log holds its
// next key back to a later poll (edited by hand), that key comes now rather
// than never; with the log done, the front end answers.
TEST(ReplayHost, AWaitForAKeyIsAnsweredFromTheLog) {
  test_support::FreshMachine machine;
  const std::vector<InputEvent> events = {
      {.at = {0, 0, 1}, .byte = 0x1E},
      {.at = {5, 0, 0}, .byte = 0x30},
  };
  Watching front_end;
  host::ReplayHost replay(front_end, events);
  machine.attach(&replay);
  const auto read = [] {
    return pc::interrupt(pc::Vector::keyboard_bios, pc::Registers{.ax = 0x1000}).ax;
  };
  EXPECT_EQ(read(), 0x1E61);
  EXPECT_EQ(read(), 0x3062);
  EXPECT_EQ(front_end.waits, 0);
  EXPECT_EQ(replay.given(), 2U);
  machine.attach(nullptr);
}

// A front end whose wait for a key lasts 2.5 s of the machine's time, then
// gets a key.
class SlowTypist final : public pc::Host {
 public:
  void keyboard_poll(pc::Machine& /*machine*/) override {}
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& machine) override {
    machine.clock().advance_ns(2'500'000'000);
    machine.keyboard().receive(0x1C);
  }
};

// How long a wait for a key lasted is input: recorded, it is given back, so
// the machine's clock (and the tick count) stands where it stood.
TEST(RecordingHost, AWaitForAKeyKeepsHowLongItLasted) {
  test_support::FreshMachine machine;
  SlowTypist typist;
  host::InputRecorder recorder(machine);
  host::RecordingHost recording(typist, recorder);
  machine.set_input_tap(&recorder);
  machine.attach(&recording);
  static_cast<void>(pc::in8(pc::keyboard_data));
  EXPECT_EQ(pc::interrupt(pc::Vector::keyboard_bios, pc::Registers{.ax = 0x1000}).ax, 0x1C0D);
  machine.attach(nullptr);
  machine.set_input_tap(nullptr);
  const std::uint64_t waited_until = machine.clock().now_ns();
  const std::vector<InputEvent> want = {
      {.at = {1, 0, 1}, .byte = 0x1C},
      {.at = {1, 0, 1}, .kind = InputKind::waited, .ns = 2'500'000'000},
  };
  ASSERT_EQ(recorder.events(), want);

  test_support::FreshMachine again;  // stands in for the first
  Watching nobody;
  host::ReplayHost replay(nobody, recorder.events());
  again.attach(&replay);
  static_cast<void>(pc::in8(pc::keyboard_data));
  EXPECT_EQ(pc::interrupt(pc::Vector::keyboard_bios, pc::Registers{.ax = 0x1000}).ax, 0x1C0D);
  again.attach(nullptr);
  EXPECT_EQ(again.clock().now_ns(), waited_until);
  EXPECT_EQ(nobody.waits, 0);
}

}  // namespace
