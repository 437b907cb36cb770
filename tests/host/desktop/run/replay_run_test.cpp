// --record-input and --replay on mode13's command line: a run's log replays
// to the same bytes; a log that cannot be used is a bad command line (one
// line naming the file, the line and the fault; status 2; nothing written).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;

const std::string header = std::string("mode13 input log 1\nprogram mode13\nversion mode13 ") +
                           MODE13_PROJECT_VERSION + "\nticks 12345\nfps 70\nframes 100\n";

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<unsigned char> dump_of(const ScratchFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {MODE13_BINARY, "--headless", "--dump", "out.bin"});
  const auto finished = run_program(args, folder.path());
  EXPECT_EQ(finished.status, 0) << finished.err;
  return read_file(folder.path() / "out.bin");
}

// The demonstration ends when the last byte from the keyboard is Escape's
// make code as it polls: a log that presses Escape at the 37th poll draws
// the 37 frames of --frames 37, whatever its header says of its length; one
// whose Escape is released before the poll that would see it runs on to the
// header's 100 frames.
TEST(ReplayRun, AHandWrittenLogEndsTheRunWhereItPressesEscape) {
  const ScratchFolder folder;
  const auto straight_37 = dump_of(folder, {"--ticks", "12345", "--frames", "37"});
  const auto straight_100 = dump_of(folder, {"--ticks", "12345", "--frames", "100"});
  ASSERT_EQ(straight_37.size(), 64768U);
  ASSERT_NE(straight_37, straight_100);
  write(folder.path() / "escape.log", header + "37 0 0 key 1e 9e 01\nend\n");
  EXPECT_EQ(dump_of(folder, {"--replay", "escape.log"}), straight_37);
  write(folder.path() / "missed.log", header + "37 0 0 key 01 81\nend\n");
  EXPECT_EQ(dump_of(folder, {"--replay", "missed.log"}), straight_100);
  // --frames cuts a replay short.
  EXPECT_EQ(dump_of(folder, {"--replay", "missed.log", "--frames", "37"}), straight_37);
}

// A run recorded and its log replayed; the log of the replay is the log.
TEST(ReplayRun, ARecordedLogReplaysToTheSameBytes) {
  const ScratchFolder folder;
  write(folder.path() / "hand.log", header + "5 0 0 key 1e\n9 0 0 mouse 1 2\n61 0 0 key 01\nend\n");
  const auto first = dump_of(folder, {"--replay", "hand.log", "--record-input", "again.log"});
  const auto again = read_file(folder.path() / "again.log");
  const std::string text(again.begin(), again.end());
  EXPECT_NE(text.find("\nframes 61\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n5 0 0 key 1e\n9 0 0 mouse 1 2\n61 0 0 key 01\n"), std::string::npos)
      << text;
  EXPECT_EQ(dump_of(folder, {"--replay", "again.log"}), first);
  EXPECT_EQ(dump_of(folder, {"--ticks", "12345", "--frames", "61"}), first);
}

TEST(ReplayRun, ALogThatCannotBeUsedIsABadCommandLineAndNothingIsWritten) {
  const std::string version = std::string("mode13 ") + MODE13_PROJECT_VERSION;
  const struct {
    std::string log;
    std::vector<std::string> more;
    std::string said;
  } cases[] = {
      {header + "12 0 0 jump\nend\n", {}, "bad.log:7: unknown event 'jump'"},
      {"mode13 input log 9\n", {}, "bad.log:1: input log version 9; this build reads version 1"},
      {header + "12 0 0 key 1e\n13 0 0 k", {}, "bad.log:8: cut off"},
      {header + "12 0 0 key 1e\n", {}, "bad.log:7: cut off: no 'end' line"},
      {"mode13 input log 1\nprogram paint\nversion paint\nticks 1\nfps 70\nframes 1\nend\n",
       {},
       "bad.log:2: the log is of 'paint', not of 'mode13'"},
      {"mode13 input log 1\nprogram mode13\nversion mode13 0.1\nticks 1\nfps 70\nframes 1\nend\n",
       {},
       "bad.log:3: the log is of mode13 0.1, not of " + version},
      {header + "end\n", {"--ticks", "5"}, "--ticks 5, but bad.log was made at --ticks 12345"},
      {header + "end\n", {"--fps", "30"}, "--fps 30, but bad.log was made at --fps 70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const ScratchFolder folder;
    write(folder.path() / "bad.log", c.log);
    std::vector<std::string> args{MODE13_BINARY,    "--headless", "--replay", "bad.log",
                                  "--record-input", "again.log",  "--dump",   "out.bin",
                                  "--screenshot",   "out.png",    "--record", "out.gif"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto finished = run_program(args, folder.path());
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.err.rfind("mode13: " + c.said, 0), 0U) << finished.err;
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;  // one line
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"bad.log"});
  }
  const ScratchFolder folder;
  const auto missing = run_program(
      {MODE13_BINARY, "--headless", "--replay", "none.log", "--dump", "out.bin"}, folder.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "mode13: cannot read none.log: No such file or directory\n");
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
