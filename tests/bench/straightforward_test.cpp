// mode13-straightforward, the plain program that mode13's speed is measured
// against, must draw exactly mode13's pictures, or the comparison means
// nothing: the independent reference runs, and mode13's literal procedures
// over tick counts at the generator's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;
using test_support::sha256_hex;

constexpr std::size_t dump_bytes = 64000 + 768;

// The dump of a run with these arguments, written in `folder`; empty if the
// run failed.
std::vector<unsigned char> dump_of(std::vector<std::string> args, const ScratchFolder& folder,
                                   const std::string& name) {
  args.insert(args.end(), {"--dump", name});
  const test_support::Finished run = run_program(args, folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (run.status != 0) {
    return {};
  }
  return read_file(folder.path() / name);
}

std::vector<unsigned char> straightforward_dump(const std::string& ticks, const std::string& frames,
                                                const ScratchFolder& folder) {
  return dump_of({STRAIGHTFORWARD_PROGRAM, "--ticks", ticks, "--frames", frames}, folder,
                 "straightforward.bin");
}

struct ReferenceRun {
  const char* ticks;
  const char* frames;
  const char* sha256;
};

class ReferenceRuns : public testing::TestWithParam<ReferenceRun> {};

// The runs of an independent implementation of the same system.
TEST_P(ReferenceRuns, DumpEqualsTheIndependentImplementations) {
  const ReferenceRun& r = GetParam();
  const ScratchFolder folder;
  const std::vector<unsigned char> dump = straightforward_dump(r.ticks, r.frames, folder);
  ASSERT_EQ(dump.size(), dump_bytes);
  EXPECT_EQ(sha256_hex(dump), r.sha256);
}

INSTANTIATE_TEST_SUITE_P(
    TicksAndFrames, ReferenceRuns,
    testing::Values(
        ReferenceRun{"12345", "1",
                     "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c"},
        ReferenceRun{"12345", "100",
                     "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83"},
        ReferenceRun{"0", "1000",
                     "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b"}),
    [](const testing::TestParamInfo<ReferenceRun>& run) {
      return std::string("ticks") + run.param.ticks + "_frames" + run.param.frames;
    });

class AsMode13 : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

// Tick counts on either side of 0xC0000000 and at the top of the range, and a
// small one; the first frame, the first that builds on another, and a longer
// run.
TEST_P(AsMode13, DumpEqualsTheLiteralProcedures) {
  const auto [ticks, frames] = GetParam();
  const ScratchFolder folder;
  const std::vector<unsigned char> ours = straightforward_dump(ticks, frames, folder);
  const std::vector<unsigned char> mode13 =
      dump_of({MODE13_BINARY, "--headless", "--plain", "--ticks", ticks, "--frames", frames},
              folder, "mode13.bin");
  ASSERT_EQ(ours.size(), dump_bytes);
  ASSERT_EQ(mode13.size(), dump_bytes);
  EXPECT_TRUE(ours == mode13);
}

INSTANTIATE_TEST_SUITE_P(TicksAndFrames, AsMode13,
                         testing::Combine(testing::Values("3221225471", "3221225472", "4294967295",
                                                          "7"),
                                          testing::Values("1", "2", "300")),
                         [](const testing::TestParamInfo<AsMode13::ParamType>& run) {
                           return std::string("ticks") + std::get<0>(run.param) + "_frames" +
                                  std::get<1>(run.param);
                         });

class TimedRuns : public testing::TestWithParam<const char*> {};

// The runs that bench/side_by_side.sh times draw the same pictures in both
// programs, or the times compare different work; 10,000 frames also take the
// cosines of the frame parameters over a long stretch of the clock.
TEST_P(TimedRuns, TenThousandFramesAsMode13sFastPath) {
  const char* ticks = GetParam();
  const ScratchFolder folder;
  const std::vector<unsigned char> ours = straightforward_dump(ticks, "10000", folder);
  const std::vector<unsigned char> mode13 =
      dump_of({MODE13_BINARY, "--headless", "--fps", "max", "--ticks", ticks, "--frames", "10000"},
              folder, "mode13.bin");
  ASSERT_EQ(ours.size(), dump_bytes);
  ASSERT_EQ(mode13.size(), dump_bytes);
  EXPECT_TRUE(ours == mode13);
}

INSTANTIATE_TEST_SUITE_P(Ticks, TimedRuns, testing::Values("12345", "0"),
                         [](const testing::TestParamInfo<const char*>& run) {
                           return std::string("ticks") + run.param;
                         });

// Without --frames both draw the headless default.
TEST(Straightforward, DefaultFrameCountIsMode13sHeadlessDefault) {
  const ScratchFolder folder;
  const std::vector<unsigned char> ours =
      dump_of({STRAIGHTFORWARD_PROGRAM, "--ticks", "99"}, folder, "straightforward.bin");
  const std::vector<unsigned char> mode13 =
      dump_of({MODE13_BINARY, "--headless", "--plain", "--ticks", "99"}, folder, "mode13.bin");
  ASSERT_EQ(ours.size(), dump_bytes);
  EXPECT_TRUE(ours == mode13);
}

TEST(Straightforward, RefusesABadCommandLineWithOneLineAndStatus2) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames", "0"},
      {"--frames", "-1"},
      {"--frames", "4294967296"},
      {"--frames", "99999999999999999999999"},
      {"--ticks", "12x"},
      {"--ticks", "+5"},
      {"--ticks", " 5"},
      {"--ticks", "0x10"},
      {"--ticks", ""},
      {"--frames"},
      {"--frames", "1", "--frames", "2"},
      {"--dump", ""},
      {"--bogus"},
      {"12345"},
  };
  for (const std::vector<std::string>& args : bad) {
    std::string shown;
    for (const std::string& arg : args) {
      shown += " '" + arg + "'";
    }
    SCOPED_TRACE(shown);
    const ScratchFolder folder;
    std::vector<std::string> argv = {STRAIGHTFORWARD_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--dump", "never.bin"});
    const test_support::Finished run = run_program(argv, folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("mode13-straightforward: ", 0), 0U) << run.err;
    EXPECT_TRUE(folder.entries().empty());
  }
}

TEST(Straightforward, ADumpThatCannotBeWrittenIsAFailure) {
  const ScratchFolder folder;
  const test_support::Finished run =
      run_program({STRAIGHTFORWARD_PROGRAM, "--ticks", "1", "--frames", "1", "--dump",
                   "no-such-folder/dump.bin"},
                  folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no-such-folder/dump.bin"), std::string::npos) << run.err;
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
