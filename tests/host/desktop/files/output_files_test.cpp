// The output files of a headless run (--dump, --screenshot, --record) when
// things go wrong around them: signals, special paths, full disks, closed
// standard streams. Each case runs as the test's user and, when that is
// root, again as an unprivileged one: root may write where others may not,
// and the faults differ.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/recording_format.h"
#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using test_support::Finished;
using test_support::Launch;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::Started;

constexpr std::size_t dump_size = 64768;

std::vector<bool> users() {
  return ::geteuid() == 0 ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

std::string user_name(bool unprivileged) {
  return unprivileged ? "as an unprivileged user" : "as the test's user";
}

std::vector<std::string> headless(std::vector<std::string> args) {
  args.insert(args.begin(), {MODE13_BINARY, "--headless"});
  return args;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A character device like /dev/<name> (same numbers) inside `folder` when
// this test may make one, so that a fault could only ever replace the copy;
// else the system's own.
std::string device(const ScratchFolder& folder, const char* name, unsigned major, unsigned minor) {
  const fs::path node = folder.path() / name;
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0) {
    const int fd = ::open(node.c_str(), O_WRONLY);
    if (fd >= 0) {
      ::close(fd);
      return node.string();
    }
    fs::remove(node);
  }
  return std::string("/dev/") + name;
}

// Waits (at most 30 s) until some file in `folder` holds data: the run has
// opened its outputs and is drawing frames.
bool run_under_way(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.is_regular_file(error) && entry.file_size(error) > 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Ctrl+C, kill and a closed terminal stop a headless run at the next frame:
// the temporaries go, and the status is the shell's for that signal.
TEST(OutputFiles, StopSignalEndsTheRunAndLeavesNoFile) {
  // One row a recording format, the video formats where this build has them.
  const struct {
    int signal;
    int status;
    const char* name;
    const char* record;
  } cases[] = {{SIGINT, 130, "SIGINT", "r.gif"},   {SIGTERM, 143, "SIGTERM", "r.gif"},
               {SIGHUP, 129, "SIGHUP", "r.gif"},   {SIGTERM, 143, "SIGTERM", "r.mp4"},
               {SIGINT, 130, "SIGINT", "r.webm"},  {SIGHUP, 129, "SIGHUP", "r.mkv"},
               {SIGTERM, 143, "SIGTERM", "r.apng"}};
  for (const bool unprivileged : users()) {
    for (const auto& c : cases) {
      if (!host::format_built(*host::format_of_path(c.record))) {
        continue;
      }
      SCOPED_TRACE(std::string(c.name) + " " + c.record + " " + user_name(unprivileged));
      const ScratchFolder folder;
      Started child(Launch{.argv = headless({"--frames", "4294967295", "--record", c.record,
                                             "--dump", "a.bin", "--screenshot", "a.png"}),
                           .folder = folder.path(),
                           .unprivileged = unprivileged});
      ASSERT_TRUE(run_under_way(folder.path()));
      ASSERT_EQ(::kill(child.pid(), c.signal), 0);
      const Finished finished = child.wait();
      EXPECT_EQ(finished.status, c.status) << "ended by signal " << finished.signal;
      const auto lines = lines_of(finished.err);
      ASSERT_EQ(lines.size(), 1U) << finished.err;
      EXPECT_TRUE(contains(lines[0], c.name)) << lines[0];
      EXPECT_TRUE(folder.entries().empty());
    }
  }
}

// The output folder moved (renamed) while the run writes into it: the
// temporaries go with it, and a stop signal removes them in the folder's new
// place.
TEST(OutputFiles, AFolderMovedDuringTheRunKeepsNoTemporary) {
  for (const bool unprivileged : users()) {
    SCOPED_TRACE(user_name(unprivileged));
    const ScratchFolder folder;
    fs::create_directory(folder.path() / "out");
    Started child(Launch{.argv = headless({"--frames", "4294967295", "--record", "out/r.gif",
                                           "--dump", "out/a.bin", "--screenshot", "out/a.png"}),
                         .folder = folder.path(),
                         .unprivileged = unprivileged});
    ASSERT_TRUE(run_under_way(folder.path() / "out"));
    fs::rename(folder.path() / "out", folder.path() / "moved");
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    const Finished finished = child.wait();
    EXPECT_EQ(finished.status, 143) << finished.err;
    EXPECT_TRUE(fs::is_empty(folder.path() / "moved"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"moved"});
  }
}

// Waits (at most 30 s) until `count` entries are in `folder`: the run has
// opened its outputs' temporaries.
bool entries_there(const ScratchFolder& folder, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (folder.entries().size() >= count) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// However a headless run is made to end, nothing of its outputs stays:
// a second signal 3 ms after the first ends it at once; a program that never
// looks at the keyboard and never waits for the display (it only loops) is
// ended about a second after the first signal; a program that calls exit() keeps
// its status. Each with its temporaries removed before the process ends.
TEST(OutputFiles, NoTemporaryOutlivesASecondSignalAProgramThatNeverPollsOrExit) {
  const struct {
    const char* name;
    const char* unruly;
    std::vector<int> signals;
    int status;  // the exit status, or -1 when it is ended by the first signal
  } cases[] = {
      {"two SIGTERMs", "polls", {SIGTERM, SIGTERM}, -1},
      {"two SIGINTs, retrace waits only", "retrace", {SIGINT, SIGINT}, -1},
      {"SIGTERM, retrace waits only", "retrace", {SIGTERM}, -1},
      {"SIGINT, no call at all", "spin", {SIGINT}, -1},
      {"exit(3)", "exit", {}, 3},
  };
  for (const bool unprivileged : users()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + user_name(unprivileged));
      const ScratchFolder folder;
      Started child(
          Launch{.argv = {MODE13_UNRULY_BINARY, "--headless", "--frames", "4294967295", "--record",
                          "r.gif", "--dump", "a.bin", "--screenshot", "a.png"},
                 .folder = folder.path(),
                 .extra_env = {std::string("UNRULY=") + c.unruly},
                 .unprivileged = unprivileged});
      if (!c.signals.empty()) {
        ASSERT_TRUE(entries_there(folder, 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const int signal : c.signals) {
          ASSERT_EQ(::kill(child.pid(), signal), 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
      }
      const Finished finished = child.wait();
      if (c.status >= 0) {
        EXPECT_EQ(finished.status, c.status) << finished.err;
      } else {
        // Ended by the signal itself, or by the run with the shell's status.
        EXPECT_TRUE(finished.signal == c.signals[0] || finished.status == 128 + c.signals[0])
            << "status " << finished.status << ", signal " << finished.signal;
      }
      EXPECT_EQ(folder.entries(), std::vector<std::string>{});
    }
  }
}

// A program that only waits for the display never sees the Escape a stop
// holds down: the stop ends it at a wait two frames' time on, as a stop at a
// keyboard poll ends a run (the shell's status, its line, no file), not a
// second later by the signal itself. Its frames end at keyboard polls, so it
// has drawn none.
TEST(OutputFiles, AStopEndsAProgramThatOnlyWaitsForTheDisplayAtItsWait) {
  const struct {
    int signal;
    const char* line;
  } cases[] = {{SIGTERM, "unruly_program: stopped by SIGTERM after 0 frames; no file written"},
               {SIGINT, "unruly_program: stopped by SIGINT"},
               {SIGHUP, "unruly_program: stopped by SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ScratchFolder folder;
    Started child(Launch{.argv = {MODE13_UNRULY_BINARY, "--headless", "--record", "r.gif", "--dump",
                                  "a.bin", "--screenshot", "a.png"},
                         .folder = folder.path(),
                         .extra_env = {"UNRULY=retrace"}});
    ASSERT_TRUE(entries_there(folder, 3));
    ASSERT_EQ(::kill(child.pid(), c.signal), 0);
    const Finished finished = child.wait();
    EXPECT_EQ(finished.signal, 0);
    EXPECT_EQ(finished.status, 128 + c.signal) << finished.err;
    EXPECT_TRUE(contains(finished.err, c.line)) << finished.err;
    const std::string told = "frames after the stop: ";
    const std::size_t at = finished.err.find(told);
    ASSERT_NE(at, std::string::npos) << finished.err;
    EXPECT_LE(std::stoul(finished.err.substr(at + told.size())), 3U) << finished.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
  }
}

// Whether `pid` catches `signal` (its handler is installed), from the
// SigCgt mask in /proc/<pid>/status; waits up to 30 s for it.
bool catches(pid_t pid, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigCgt:", 0) == 0 &&
          ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U) != 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A fifo that no one reads waits for its reader, as a shell's > does, and a
// stop signal ends the wait like any other.
TEST(OutputFiles, StopSignalEndsTheWaitForAFifosReader) {
  for (const bool unprivileged : users()) {
    SCOPED_TRACE(user_name(unprivileged));
    const ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0666), 0);
    Started child(Launch{.argv = headless({"--frames", "3", "--dump", "fifo"}),
                         .folder = folder.path(),
                         .unprivileged = unprivileged});
    ASSERT_TRUE(catches(child.pid(), SIGTERM));
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    const Finished finished = child.wait();
    EXPECT_EQ(finished.status, 143) << "ended by signal " << finished.signal;
    EXPECT_EQ(finished.err, "mode13: stopped by SIGTERM after 0 frames; no file written\n");
    EXPECT_TRUE(fs::is_fifo(folder.path() / "fifo"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"fifo"});
  }
}

// A closed 0, 1 or 2 is opened on /dev/null before any file is, so that no
// file takes its number and no message lands in a file.
TEST(OutputFiles, ClosedStandardDescriptorsAreNotTakenByFiles) {
  const ScratchFolder reference;
  ASSERT_EQ(
      test_support::run_program(headless({"--ticks", "12345", "--frames", "3", "--dump", "a.bin"}),
                                reference.path())
          .status,
      0);
  for (const bool unprivileged : users()) {
    SCOPED_TRACE(user_name(unprivileged));
    const ScratchFolder folder;
    Started child(Launch{.argv = headless({"--frames", "4294967295", "--record", "r.gif"}),
                         .folder = folder.path(),
                         .closed = {0, 1, 2},
                         .unprivileged = unprivileged});
    ASSERT_TRUE(run_under_way(folder.path()));
    for (const int fd : {0, 1, 2}) {
      std::error_code error;
      const fs::path open_as = fs::read_symlink(
          "/proc/" + std::to_string(child.pid()) + "/fd/" + std::to_string(fd), error);
      EXPECT_EQ(open_as, "/dev/null") << fd;
    }
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    EXPECT_EQ(child.wait().status, 143);
    EXPECT_TRUE(folder.entries().empty());

    const Finished whole = test_support::run_program(
        Launch{.argv = headless({"--frames", "3", "--dump", "a.bin", "--screenshot", "missing/x"}),
               .folder = folder.path(),
               .closed = {0, 1, 2},
               .unprivileged = unprivileged});
    EXPECT_EQ(whole.status, host::exit_failure);
    EXPECT_TRUE(folder.entries().empty());
    const Finished fine = test_support::run_program(Launch{
        .argv = headless({"--ticks", "12345", "--frames", "3", "--dump", "a.bin", "--stats"}),
        .folder = folder.path(),
        .closed = {0, 1, 2},
        .unprivileged = unprivileged});
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(read_file(folder.path() / "a.bin"), read_file(reference.path() / "a.bin"));
  }
}

// A stderr no one reads (`2>&1 | true`) leaves nothing more to say: the
// run's status and files are as they would be.
TEST(OutputFiles, ClosedPipeOnStderrChangesNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> files;
  } cases[] = {
      {{"--stats", "--dump", "a.bin"}, host::exit_ok, {"a.bin"}},
      {{"--stats", "--record", "r.gif"}, host::exit_ok, {"r.gif"}},
      {{"--dump", "a.bin", "--screenshot", "missing/x.png"}, host::exit_failure, {}},
  };
  for (const bool unprivileged : users()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[1] + " " + user_name(unprivileged));
      const ScratchFolder folder;
      auto args = c.args;
      args.insert(args.begin(), {"--frames", "3"});
      const Finished finished = test_support::run_program(Launch{.argv = headless(args),
                                                                 .folder = folder.path(),
                                                                 .stderr_to_closed_pipe = true,
                                                                 .unprivileged = unprivileged});
      EXPECT_EQ(finished.status, c.status) << "ended by signal " << finished.signal;
      EXPECT_EQ(folder.entries(), c.files);
    }
  }
}

// A file name of the option's own kind (another gets a warning line).
std::string own_name(const std::string& option) {
  return option == "--dump" ? "out.bin" : option == "--screenshot" ? "out.png" : "out.gif";
}

// The cause of a failed write, from the system, in one line (libpng says
// nothing of its own); no file is left.
TEST(OutputFiles, FullDiskNamesTheCauseInOneLine) {
  for (const bool unprivileged : users()) {
    for (const char* option : {"--dump", "--screenshot", "--record"}) {
      SCOPED_TRACE(std::string(option) + " " + user_name(unprivileged));
      const ScratchFolder folder;
      const std::string full = device(folder, "full", 1, 7);
      const std::vector<std::string> before = folder.entries();
      const struct {
        std::string path;
        std::optional<std::uint64_t> size_limit;
        const char* cause;
      } targets[] = {
          {full, {}, "No space left on device"},
          {own_name(option), 1000, "File too large"},
      };
      for (const auto& target : targets) {
        SCOPED_TRACE(target.path);
        const Finished finished = test_support::run_program(
            Launch{.argv = headless({"--frames", "2", option, target.path}),
                   .folder = folder.path(),
                   .file_size_limit = target.size_limit,
                   .unprivileged = unprivileged});
        EXPECT_EQ(finished.status, host::exit_failure) << "ended by signal " << finished.signal;
        const auto lines = lines_of(finished.err);
        ASSERT_EQ(lines.size(), 1U) << finished.err;
        EXPECT_EQ(lines[0], "mode13: cannot write " + target.path + ": " + target.cause);
        EXPECT_EQ(folder.entries(), before);
      }
    }
  }
}

std::uint64_t frames_drawn(const std::string& err) {
  const std::size_t at = err.find(" frames drawn");
  if (at == std::string::npos) {
    return 0;
  }
  const std::size_t start = err.rfind(' ', at - 1) + 1;
  return std::stoull(err.substr(start, at - start));
}

// A recording that cannot be written ends the run at the next frame, not
// after the frames asked for, and takes the other files with it.
TEST(OutputFiles, RecordingThatCannotBeWrittenStopsTheRunAtOnce) {
  for (const bool unprivileged : users()) {
    SCOPED_TRACE(user_name(unprivileged));
    const ScratchFolder folder;
    const std::string full = device(folder, "full", 1, 7);
    const std::vector<std::string> before = folder.entries();
    const struct {
      std::string path;
      std::optional<std::uint64_t> size_limit;
      const char* cause;
    } targets[] = {
        {full, {}, "No space left on device"},
        {"r.gif", 300000, "File too large"},  // about 25 frames
        // One row a video format: H.264 and VP9 hold frames back, a few more
        // are drawn before the limit is met.
        {"r.mp4", 300000, "File too large"},
        {"r.webm", 100000, "File too large"},
        {"r.mkv", 300000, "File too large"},
        {"r.apng", 300000, "File too large"},
    };
    for (const auto& target : targets) {
      if (const auto format = host::format_of_path(target.path);
          format && !host::format_built(*format)) {
        continue;
      }
      SCOPED_TRACE(target.path);
      const Finished finished = test_support::run_program(
          // Eight threads whatever the cores: the images in flight (eight a
          // coder, but at most 8 when not every frame is one, each for two
          // frames; 58-70 frames drawn in all in a run by hand) and the
          // frames drawn ahead are what a failed write may still let be
          // drawn, of the 100,000 asked for.
          Launch{.argv = headless({"--frames", "100000", "--stats", "--threads", "8", "--record",
                                   target.path, "--dump", "a.bin"}),
                 .folder = folder.path(),
                 .file_size_limit = target.size_limit,
                 .unprivileged = unprivileged});
      EXPECT_EQ(finished.status, host::exit_failure) << "ended by signal " << finished.signal;
      const auto lines = lines_of(finished.err);
      ASSERT_EQ(lines.size(), 2U) << finished.err;
      EXPECT_EQ(lines[0], "mode13: cannot write " + target.path + ": " + target.cause);
      EXPECT_GE(frames_drawn(lines[1]), 1U) << lines[1];
      EXPECT_LT(frames_drawn(lines[1]), 200U) << lines[1];
      EXPECT_EQ(folder.entries(), before);
    }
  }
}

// What cannot be written is refused before the first frame: one line, no
// --stats line after it.
// A long file goes to the disk piece by piece as it grows (a video's muxer
// going back to fill in a size among them): what is read back is every
// byte as last written, and nothing is left under another name.
TEST(OutputFiles, ALongFileWrittenWithSeeksBackReadsBackAsWritten) {
  const ScratchFolder folder;
  const fs::path path = folder.path() / "long.bin";
  std::vector<std::uint8_t> expected;
  host::OutputFile file(path.string());
  ASSERT_TRUE(file.ok()) << file.error();
  std::vector<std::uint8_t> chunk(65536);
  for (std::size_t n = 0; n < 200; ++n) {  // 12.5 MiB: three pieces and more
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      chunk[i] = static_cast<std::uint8_t>((n * 131 + i * 7) >> 3);
    }
    ASSERT_TRUE(file.write(chunk)) << file.error();
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    if (n == 100) {  // past the first piece: back into it, and on again
      const std::vector<std::uint8_t> size{'S', 'I', 'Z', 'E'};
      ASSERT_EQ(file.seek(1000, SEEK_SET), 1000);
      ASSERT_TRUE(file.write(size));
      std::copy(size.begin(), size.end(), expected.begin() + 1000);
      ASSERT_EQ(file.seek(0, SEEK_END), static_cast<std::int64_t>(expected.size()));
    }
  }
  ASSERT_TRUE(file.commit().ok()) << file.error();
  EXPECT_TRUE(read_file(path) == expected);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"long.bin"});
}

TEST(OutputFiles, UnwritablePathsAreRefusedBeforeAnyFrame) {
  const struct {
    const char* path;
    const char* cause;
  } cases[] = {
      {"folder", "Is a directory"},
      {"to_folder", "Is a directory"},
      {"new_folder/", "Is a directory"},
      {"loop", "Too many levels of symbolic links"},
  };
  for (const bool unprivileged : users()) {
    for (const char* option : {"--dump", "--screenshot", "--record"}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(option) + " " + c.path + " " + user_name(unprivileged));
        const ScratchFolder folder;
        fs::create_directory(folder.path() / "folder");
        fs::create_directory_symlink("folder", folder.path() / "to_folder");
        fs::create_symlink("loop", folder.path() / "loop");
        const Finished finished = test_support::run_program(
            Launch{.argv = headless({"--frames", "3000", "--stats", option, c.path}),
                   .folder = folder.path(),
                   .unprivileged = unprivileged});
        EXPECT_EQ(finished.status, host::exit_failure);
        const auto lines = lines_of(finished.err);
        ASSERT_EQ(lines.size(), 1U) << finished.err;
        EXPECT_EQ(lines[0], std::string("mode13: cannot write ") + c.path + ": " + c.cause);
        EXPECT_TRUE(fs::is_empty(folder.path() / "folder"));
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"folder", "loop", "to_folder"}));
      }
    }
  }
}

// Any name the folder takes can be written: the temporary's name is short
// whatever the final one's length.
TEST(OutputFiles, LongestNameTheFolderTakesIsWritten) {
  for (const bool unprivileged : users()) {
    SCOPED_TRACE(user_name(unprivileged));
    const ScratchFolder folder;
    const long limit = ::pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 4);
    const std::string longest = std::string(static_cast<std::size_t>(limit) - 4, 'a') + ".bin";
    const Finished finished =
        test_support::run_program(Launch{.argv = headless({"--frames", "1", "--dump", longest}),
                                         .folder = folder.path(),
                                         .unprivileged = unprivileged});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{longest});
    EXPECT_EQ(read_file(folder.path() / longest).size(), dump_size);

    const Finished too_long = test_support::run_program(
        Launch{.argv = headless({"--frames", "3000", "--stats", "--dump", "a" + longest}),
               .folder = folder.path(),
               .unprivileged = unprivileged});
    EXPECT_EQ(too_long.status, host::exit_failure);
    const auto lines = lines_of(too_long.err);
    ASSERT_EQ(lines.size(), 1U) << too_long.err;
    EXPECT_TRUE(contains(lines[0], "File name too long")) << lines[0];
  }
}

// A symlink is followed: the file it names is replaced, atomically, in that
// file's own folder, and the link stays a link.
TEST(OutputFiles, SymlinkIsFollowedToTheFileItNames) {
  const struct {
    const char* link;
    const char* points_to;
    const char* target;  // from the folder
  } cases[] = {
      {"link.bin", "sub/old.bin", "sub/old.bin"},
      {"dangling.bin", "sub/new.bin", "sub/new.bin"},
      {"sub/up.bin", "../other/old.bin", "other/old.bin"},
      {"chain.bin", "link.bin", "sub/old.bin"},
  };
  for (const bool unprivileged : users()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.link) + " " + user_name(unprivileged));
      const ScratchFolder folder;
      const fs::path f = folder.path();
      fs::create_directory(f / "sub");
      fs::create_directory(f / "other");
      std::ofstream(f / "sub" / "old.bin") << "old";
      std::ofstream(f / "other" / "old.bin") << "old";
      fs::create_symlink("sub/old.bin", f / "link.bin");
      if (!fs::is_symlink(f / c.link)) {
        fs::create_symlink(c.points_to, f / c.link);
      }
      const Finished finished =
          test_support::run_program(Launch{.argv = headless({"--frames", "1", "--dump", c.link}),
                                           .folder = f,
                                           .unprivileged = unprivileged});
      EXPECT_EQ(finished.status, 0) << finished.err;
      EXPECT_TRUE(fs::is_symlink(f / c.link));
      EXPECT_EQ(fs::read_symlink(f / c.link), c.points_to);
      EXPECT_EQ(read_file(f / c.target).size(), dump_size);
      for (const char* sub : {".", "sub", "other"}) {
        for (const auto& entry : fs::directory_iterator(f / sub)) {
          EXPECT_FALSE(contains(entry.path().filename().string(), "mode13")) << entry.path();
        }
      }
    }
  }
}

// Reads a fifo on a thread of its own, from before the writer comes to
// after it has gone. Opened without waiting, so that a writer that never
// comes (or a fifo replaced by a file) cannot keep the test waiting.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { read_all(); }) {}
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  ~FifoReader() { release(); }

  // What was read; call once the writer has ended.
  const std::vector<unsigned char>& release() {
    writer_ended_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    return bytes_;
  }

 private:
  void read_all() {
    char buffer[65536];
    while (fd_ >= 0) {
      const bool last = writer_ended_;
      pollfd wanted{fd_, POLLIN, 0};
      ::poll(&wanted, 1, 20);
      ssize_t n = 0;
      while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        bytes_.insert(bytes_.end(), buffer, buffer + n);
      }
      // A writer came and went: the end. (Before any writer came, a read
      // finds nothing and the fifo reports no hang-up.)
      const bool hung_up = (wanted.revents & POLLHUP) != 0 && n == 0;
      if (hung_up || last) {
        return;
      }
    }
  }

  int fd_;
  std::vector<unsigned char> bytes_;
  std::atomic<bool> writer_ended_ = false;
  std::thread thread_;
};

// A fifo or a device is written in place, as a shell's > would: a reader
// gets the bytes, and the device stays a device.
TEST(OutputFiles, SpecialFilesAreWrittenInPlace) {
  const struct {
    const char* option;
    std::string starts;
    std::size_t size;  // 0: not checked
  } cases[] = {
      {"--dump", "", dump_size},
      {"--screenshot", "\x89PNG\r\n\x1a\n", 0},
      {"--record", "GIF89a", 0},
  };
  for (const bool unprivileged : users()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.option) + " " + user_name(unprivileged));
      const ScratchFolder folder;
      const fs::path fifo = folder.path() / "fifo";
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
      const std::string null = device(folder, "null", 1, 3);
      const std::vector<std::string> before = folder.entries();
      Launch launch{.argv = headless({"--frames", "2", c.option, "fifo"}),
                    .folder = folder.path(),
                    .unprivileged = unprivileged};
      FifoReader reader(fifo);
      Started child(launch);
      const Finished finished = child.wait();
      const std::vector<unsigned char>& bytes = reader.release();
      EXPECT_EQ(finished.status, 0) << finished.err;
      EXPECT_TRUE(fs::is_fifo(fifo));
      ASSERT_GE(bytes.size(), c.starts.size());
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(c.starts.size())),
                c.starts);
      if (c.size != 0) {
        EXPECT_EQ(bytes.size(), c.size);
      }

      launch.argv = headless({"--frames", "2", c.option, null});
      const Finished to_null = test_support::run_program(launch);
      EXPECT_EQ(to_null.status, 0) << to_null.err;
      EXPECT_TRUE(fs::is_character_file(null));
      EXPECT_EQ(folder.entries(), before);
    }
  }
}

// /dev/stdout names an open file, not a place in a folder: the bytes go into
// whatever stdout is (here the test's capture file), and nothing is renamed.
// Opening it again needs the right to open that file, so this runs as the
// test's own user only (the capture file is its).
TEST(OutputFiles, StdoutIsWrittenInPlace) {
  if (!fs::exists("/dev/stdout")) {
    GTEST_SKIP() << "no /dev/stdout here";
  }
  for (const bool unprivileged : {false}) {
    for (const char* option : {"--dump", "--screenshot", "--record"}) {
      SCOPED_TRACE(std::string(option) + " " + user_name(unprivileged));
      const ScratchFolder folder;
      const Finished finished = test_support::run_program(
          Launch{.argv = headless({"--ticks", "12345", "--frames", "2", option, "/dev/stdout"}),
                 .folder = folder.path(),
                 .unprivileged = unprivileged});
      EXPECT_EQ(finished.status, 0) << finished.err;
      EXPECT_EQ(finished.err, "");
      const ScratchFolder reference;
      ASSERT_EQ(
          test_support::run_program(headless({"--ticks", "12345", "--frames", "2", option, "file"}),
                                    reference.path())
              .status,
          0);
      const std::vector<unsigned char> expected = read_file(reference.path() / "file");
      EXPECT_EQ(std::vector<unsigned char>(finished.out.begin(), finished.out.end()), expected);
      EXPECT_TRUE(folder.entries().empty());
    }
  }
}

}  // namespace
