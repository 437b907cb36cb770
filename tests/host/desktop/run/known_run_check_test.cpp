// --self-check and --expect: the known runs made headless, a line each and a
// verdict, and the options they refuse.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/known_runs.h"
#include "host/run_program.h"
#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"
#include "toolkit/keyboard.h"
#include "toolkit/timer.h"
#include "toolkit/vga.h"

namespace {

using test_support::ScratchFolder;

// The status is what run_program returned inside the test process; out and err hold the text
// caught from each stream.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Runs the program in this process through the same runner a real main would call. With "probe" as
// argv[0], an info without a name still gives messages that begin "probe:".
Ran run_probe(mode13::Program program, std::vector<std::string> args,
              const mode13::ProgramInfo& info) {
  args.insert(args.begin(), "probe");
  // The pointers refer to the strings' own buffers, so args must not grow or change from here on;
  // that is why "probe" is inserted first.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  // The null is left out of the count passed as argc, so argv[argc] is null, as main is promised.
  argv.push_back(nullptr);
  // Each capture must be fetched before the next one starts, since googletest allows a single open
  // capture per stream.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = mode13::run_program(static_cast<int>(args.size()), argv.data(), program, info);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

// getline drops the line ends and yields nothing after a final one, so "a\nb\n" gives two lines
// and back() is the last line printed, not an empty string.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A picture that depends on the tick count at boot and on the frames drawn.
int ticking_program() {
  toolkit::set_video_mode(1);
  // Read once, before the loop, so the row stays the same for the whole run and depends on the
  // starting count alone.
  const std::uint32_t ticks = toolkit::bios_ticks();
  int frame = 0;
  while (toolkit::poll_scancode() != 0) {
    // Ticks 7 put colour 1 at (0, 7), then colour 2 at (1, 7). The remainder is taken while ticks
    // is still unsigned: 4000000000 does not fit an int, but its remainder, 0, does.
    toolkit::put_pixel(frame % 320, static_cast<int>(ticks % 200), frame + 1);
    ++frame;
  }
  return 0;
}

// The sum of the dump the runner writes for this run.
std::string recorded_sum(std::uint32_t ticks, std::uint32_t frames) {
  const ScratchFolder folder;
  const std::string dump = (folder.path() / "out.bin").string();
  const Ran ran = run_probe(ticking_program,
                            {"--headless", "--ticks", std::to_string(ticks), "--frames",
                             std::to_string(frames), "--dump", dump},
                            {});
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_EQ(ran.status, 0);
  return test_support::sha256_hex(test_support::read_file(dump));
}

// Starts the built program as a child process, so its own table, options and exit status are
// covered together.
TEST(SelfCheck, TheDemonstrationDrawsItsReferenceRunsOnBothPaths) {
  for (const char* path : {"fast", "plain"}) {
    SCOPED_TRACE(path);
    std::vector<std::string> args = {MODE13_BINARY, "--self-check"};
    // The std::string makes this compare the text; two const char* would compare addresses.
    if (std::string(path) == "plain") {
      args.emplace_back("--plain");
    }
    const ScratchFolder folder;
    const auto finished = test_support::run_program(args, folder.path());
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.err, "");
    // The sums of the reference dumps an independent implementation drew.
    const std::vector<std::string> expected = {
        "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c  ticks 12345, 1 frame: "
        "as known",
        "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83  ticks 12345, 100 "
        "frames: as known",
        "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b  ticks 0, 1000 frames: "
        "as known",
        "mode13: the 3 known runs are drawn exactly"};
    EXPECT_EQ(lines_of(finished.out), expected);
  }
}

// One altered entry of the table fails the check, with that run's line saying
// so and the others as known.
TEST(SelfCheck, AnAlteredTableEntryFailsIt) {
  // A copy, so the shared table stays intact for the other tests.
  std::array<mode13::KnownRun, 3> altered = {
      host::demonstration_runs[0], host::demonstration_runs[1], host::demonstration_runs[2]};
  // Another digit in first place keeps the sum at 64 hex digits, so it is wrong only in value. A
  // leading d becomes 0, and a leading 0 would become 1.
  std::string wrong = altered[1].sha256;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  // The entry only points at the text, so it is set after the change, and wrong must outlive the
  // run below.
  altered[1].sha256 = wrong.c_str();
  // The name given in info wins over argv[0], which is why the verdict begins "mode13:" and not
  // "probe:".
  const Ran ran = run_probe(
      demo::main, {"--self-check"},
      {.name = "mode13", .failure_status = demo::exit_out_of_memory, .known_runs = altered});
  EXPECT_EQ(ran.status, host::exit_failure);
  const std::vector<std::string> lines = lines_of(ran.out);
  // Fatal, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4U) << ran.out;
  EXPECT_NE(lines[0].find(": as known"), std::string::npos) << lines[0];
  // The sum drawn comes first and the altered one after "known", so the line starts with the
  // untouched table's sum.
  EXPECT_EQ(lines[1], std::string(host::demonstration_runs[1].sha256) +
                          "  ticks 12345, 100 frames: DIFFERS, known " + wrong);
  EXPECT_NE(lines[2].find(": as known"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "mode13: 1 of 3 known runs differs");
}

// A program of one's own: sums recorded from --dump, checked by --self-check
// and --expect; a run that fails is a line of its own.
TEST(SelfCheck, AProgramsOwnRecordedSumsAreCheckedTheSameWay) {
  const std::string first = recorded_sum(7, 3);
  // This tick count is above the largest signed 32-bit value, so a runner that kept ticks in a
  // signed int would show here.
  const std::string second = recorded_sum(4000000000U, 50);
  // Were the two sums equal, a check that mixed up the runs would still pass.
  ASSERT_NE(first, second);
  // The entries point into first and second, which must live as long as the table is used.
  const std::array<mode13::KnownRun, 2> known = {
      {{7, 3, first.c_str()}, {4000000000U, 50, second.c_str()}}};
  const Ran checked = run_probe(ticking_program, {"--self-check"}, {.known_runs = known});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(lines_of(checked.out),
            (std::vector<std::string>{first + "  ticks 7, 3 frames: as known",
                                      second + "  ticks 4000000000, 50 frames: as known",
                                      "probe: the 2 known runs are drawn exactly"}));

  // The sum comes from the command line instead of a table, so info can stay empty; the ticks and
  // frames must be those it was recorded with.
  const Ran expected =
      run_probe(ticking_program, {"--expect", first, "--ticks", "7", "--frames", "3"}, {});
  EXPECT_EQ(expected.status, 0);
  EXPECT_EQ(lines_of(expected.out).back(), "probe: the known run is drawn exactly");
  // Another frame count is another picture.
  const Ran other =
      run_probe(ticking_program, {"--expect", first, "--ticks", "7", "--frames", "4"}, {});
  EXPECT_EQ(other.status, host::exit_failure);
  EXPECT_EQ(lines_of(other.out).back(), "probe: 1 of 1 known run differs");

  // The program returns 0 as ever, but with failure_status 0 that very value counts as its
  // failure. No picture is summed, so the line starts with the ticks.
  const Ran failing =
      run_probe(ticking_program, {"--self-check"},
                {.failure_status = 0, .failure_message = "no room", .known_runs = known});
  EXPECT_EQ(failing.status, host::exit_failure);
  EXPECT_EQ(lines_of(failing.out)[0], "ticks 7, 3 frames: the program failed");

  // Without a table there is nothing to compare, which is a usage error and not a failed check.
  const Ran unknown = run_probe(ticking_program, {"--self-check"}, {});
  EXPECT_EQ(unknown.status, host::exit_usage);
  EXPECT_NE(unknown.err.find("knows no runs"), std::string::npos) << unknown.err;
}

// Only the parser is called, so no program runs and no file is written for these rows.
TEST(SelfCheck, OptionsItCannotHonourAreRefused) {
  // Well formed as a sum, so rows using it whole are refused for another reason; substr(1) leaves
  // 63 digits and the added a makes 65.
  const std::string sum(64, 'a');
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--self-check", "--expect", sum, "--ticks", "1"}, "choose one"},
      {{"--expect", sum}, "needs --ticks"},
      {{"--expect", sum.substr(1), "--ticks", "1"}, "64 hex digits"},
      {{"--expect", sum + "a", "--ticks", "1"}, "64 hex digits"},
      {{"--self-check", "--ticks", "5"}, "leave out --ticks"},
      {{"--self-check", "--frames", "5"}, "leave out --frames"},
      {{"--self-check", "--dump", "out.bin"}, "leave out --dump"},
      {{"--expect", sum, "--ticks", "1", "--screenshot", "a.png"}, "leave out --screenshot"},
      {{"--self-check", "--terminal"}, "leave out --terminal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<const char*> argv = {"mode13"};
    for (const std::string& arg : c.args) {
      argv.push_back(arg.c_str());
    }
    testing::internal::CaptureStderr();
    const host::Parsed parsed =
        host::parse_command_line(static_cast<int>(argv.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(parsed.exit_status, host::exit_usage);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
  // Options that choose how the picture is drawn go together with the check, and --self-check
  // turns headless on by itself.
  const std::vector<const char*> good = {"mode13", "--self-check", "--plain", "--threads", "2"};
  const host::Parsed parsed = host::parse_command_line(static_cast<int>(good.size()), good.data());
  EXPECT_FALSE(parsed.exit_status);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_TRUE(parsed.warnings.empty());
}

}  // namespace
