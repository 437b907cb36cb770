#include "host/run_program.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/headless_host.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/subprocess.h"
#include "toolkit/keyboard.h"
#include "toolkit/vga.h"

namespace {

using test_support::ScratchFolder;

constexpr std::uint16_t escape_key = 0x011B;  // scan code 0x01, character 27
constexpr std::uint64_t frame_ns_at_70 = 1'000'000'000ULL / 70;

// Runs `program` through the runner with these arguments after argv[0]
// "probe", in `folder`, catching what it prints.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran run_probe(mode13::Program program, std::vector<std::string> args,
              const mode13::ProgramInfo& info = {}) {
  args.insert(args.begin(), "/some/where/probe");
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = mode13::run_program(static_cast<int>(args.size()), argv.data(), program, info);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

int draws_and_returns_0() {
  toolkit::set_video_mode(1);
  toolkit::put_pixel(0, 0, 9);
  return 0;
}
int draws_and_returns_1() {
  draws_and_returns_0();
  return 1;
}
int draws_and_returns_7() {
  draws_and_returns_0();
  return 7;
}

// The exit status is the program's own: a 1 is not taken for a failure, and
// its files are written.
TEST(RunProgram, ExitStatusIsTheProgramsOwnAndItsFilesAreWritten) {
  const struct {
    mode13::Program program;
    int status;
  } cases[] = {{draws_and_returns_0, 0}, {draws_and_returns_1, 1}, {draws_and_returns_7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const ScratchFolder folder;
    const std::string dump = (folder.path() / "out.bin").string();
    const Ran ran = run_probe(c.program, {"--headless", "--frames", "3", "--dump", dump});
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, "");
    const auto bytes = test_support::read_file(dump);
    ASSERT_EQ(bytes.size(), 64768U);
    EXPECT_EQ(bytes[0], 9);
  }
}

template <int status>
int draws_and_returns() {
  draws_and_returns_0();
  return status;
}

// A shell sees only the low 8 bits of a status: 256 would end as 0, a
// failure that looks like success. Such a status ends as 1, with one line;
// the files are those of any other run.
TEST(RunProgram, AStatusOutsideAByteEndsAsAFailure) {
  const struct {
    mode13::Program program;
    const char* said;
  } cases[] = {
      {draws_and_returns<256>, "probe: the program ended with status 256, outside 0..255\n"},
      {draws_and_returns<512>, "probe: the program ended with status 512, outside 0..255\n"},
      {draws_and_returns<-1>, "probe: the program ended with status -1, outside 0..255\n"},
      {draws_and_returns<255>, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const ScratchFolder folder;
    const std::string dump = (folder.path() / "out.bin").string();
    const Ran ran =
        run_probe(c.program, {"--headless", "--frames", "2", "--dump", dump}, {.name = "probe"});
    EXPECT_EQ(ran.status, *c.said == '\0' ? 255 : host::exit_failure);
    EXPECT_EQ(ran.err, c.said);
    EXPECT_EQ(test_support::read_file(dump).size(), 64768U);
  }
}

int throws_bad_alloc() {
  draws_and_returns_0();
  throw std::bad_alloc();
}
int throws_runtime_error() {
  draws_and_returns_0();
  throw std::runtime_error("the level file is missing");
}
int throws_an_int() {
  draws_and_returns_0();
  throw 42;
}

// What a program throws ends its run in one line with status 1, and no file
// of the run is left, not even a temporary.
TEST(RunProgram, WhatTheProgramThrowsEndsTheRunInOneLine) {
  const struct {
    mode13::Program program;
    const char* said;
  } cases[] = {
      {throws_bad_alloc, "probe: not enough memory\n"},
      {throws_runtime_error, "probe: the program failed: the level file is missing\n"},
      {throws_an_int, "probe: the program failed: an exception of an unknown type\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const ScratchFolder folder;
    const std::string dump = (folder.path() / "out.bin").string();
    const std::string gif = (folder.path() / "out.gif").string();
    const Ran ran =
        run_probe(c.program, {"--headless", "--frames", "2", "--dump", dump, "--record", gif},
                  {.name = "probe"});
    EXPECT_EQ(ran.status, host::exit_failure);
    EXPECT_EQ(ran.err, c.said);
    EXPECT_TRUE(folder.entries().empty());
  }
}

TEST(RunProgram, TheProgramsFailureStatusWritesNoFileAndSaysWhy) {
  const ScratchFolder folder;
  const std::string dump = (folder.path() / "out.bin").string();
  const Ran ran = run_probe(draws_and_returns_7, {"--headless", "--dump", dump},
                            {.name = "probe", .failure_status = 7, .failure_message = "no room"});
  EXPECT_EQ(ran.status, host::exit_failure);
  EXPECT_EQ(ran.err, "probe: no room\n");
  EXPECT_TRUE(folder.entries().empty());
}

TEST(RunProgram, HelpVersionAndErrorsCarryTheProgramsName) {
  const Ran help = run_probe(draws_and_returns_0, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("probe: a 320 x 200, 256-colour program", 0), 0U) << help.out;
  for (const char* option : {"--headless", "--frames", "--ticks", "--fps", "--scale", "--aspect",
                             "--fullscreen", "--screenshot", "--record", "--dump", "--stats"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.out.find("mode13:"), std::string::npos) << help.out;

  const struct {
    mode13::ProgramInfo info;
    const char* version;
  } versions[] = {
      {{}, "probe (mode13 " MODE13_PROJECT_VERSION ")\n"},
      {{.name = "fade", .version = "2.1"}, "fade 2.1 (mode13 " MODE13_PROJECT_VERSION ")\n"},
      {{.name = "mode13"}, "mode13 " MODE13_PROJECT_VERSION "\n"},
  };
  for (const auto& v : versions) {
    const Ran version = run_probe(draws_and_returns_0, {"--version"}, v.info);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, v.version);
  }

  const Ran summary =
      run_probe(draws_and_returns_0, {"--help"}, {.name = "shapes", .summary = "lines and rings"});
  EXPECT_EQ(summary.out.rfind("shapes: lines and rings", 0), 0U) << summary.out;

  const Ran bad = run_probe(draws_and_returns_0, {"--frames", "0"});
  EXPECT_EQ(bad.status, host::exit_usage);
  EXPECT_EQ(bad.err.rfind("probe: --frames takes", 0), 0U) << bad.err;
  EXPECT_NE(bad.err.find("(see probe --help)"), std::string::npos) << bad.err;

  const Ran stats = run_probe(draws_and_returns_0, {"--headless", "--frames", "2", "--stats"});
  EXPECT_EQ(stats.err.rfind("probe: ticks ", 0), 0U) << stats.err;
  EXPECT_NE(stats.err.find(", set-up "), std::string::npos) << stats.err;
}

// Programs that wait for a key through the BIOS, in the ways a program does:
// each returns 0 once it has seen what it waits for.
int waits_once() {
  return toolkit::read_key() == escape_key ? 0 : 10;
}
int waits_twice() {
  const std::uint16_t first = toolkit::read_key();
  const std::uint16_t second = toolkit::read_key();
  return first == escape_key && second == escape_key ? 0 : 10;
}
int waits_then_polls_for_escape() {
  toolkit::read_key();
  while (toolkit::poll_scancode() != 0) {
  }
  return 0;
}
int polls_for_escape_then_waits() {
  while (toolkit::poll_scancode() != 0) {
  }
  return toolkit::read_key() == escape_key ? 0 : 10;
}
int waits_until_escape() {
  while (toolkit::read_key() != escape_key) {
  }
  return 0;
}

TEST(RunProgram, EveryWaitForAKeyEndsInAHeadlessRun) {
  // Frames drawn with --frames 4: the waits last the four frames; a poll
  // after them is a frame of its own.
  const struct {
    const char* name;
    mode13::Program program;
    const char* drawn_of_4;
  } cases[] = {
      {"once", waits_once, " 4 frames drawn"},
      {"twice", waits_twice, " 4 frames drawn"},
      {"wait, then poll for Escape", waits_then_polls_for_escape, " 5 frames drawn"},
      {"poll for Escape, then wait", polls_for_escape_then_waits, " 4 frames drawn"},
      {"wait until Escape", waits_until_escape, " 4 frames drawn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran one = run_probe(c.program, {"--headless", "--frames", "1"});
    EXPECT_EQ(one.status, 0);
    const Ran four = run_probe(c.program, {"--headless", "--frames", "4", "--stats"});
    EXPECT_EQ(four.status, 0);
    EXPECT_NE(four.err.find(c.drawn_of_4), std::string::npos) << four.err;
  }
}

// A wait is a frame of the program's picture as long as frames remain, then
// Escape is down and stays down.
TEST(HeadlessHost, AWaitForAKeyLastsAFrameUntilTheFramesAreDone) {
  test_support::FreshMachine machine;
  host::HeadlessHost host(5, 70, {}, nullptr);
  machine.attach(&host);
  EXPECT_EQ(toolkit::read_key(), escape_key);
  EXPECT_EQ(host.polls(), 5U);
  EXPECT_EQ(machine.clock().now_ns(), 5 * frame_ns_at_70);
  EXPECT_EQ(toolkit::read_key(), escape_key);  // at once: Escape repeats while held
  EXPECT_EQ(host.polls(), 5U);
  EXPECT_EQ(toolkit::poll_scancode(), 0);
  EXPECT_EQ(toolkit::read_key(), escape_key);
  EXPECT_EQ(toolkit::poll_scancode(), 0);
  machine.attach(nullptr);
}

}  // namespace
