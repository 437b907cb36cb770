// Test support: run the mode13 executable (or any program) as a child, in a
// folder of the test's choosing, and collect what it said and how it ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Finished {
  int status = -1;  // the exit status, or -1 if the child did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// How a child is started. Its stdin is /dev/null; stdout and stderr are
// collected, unless it is told otherwise here.
struct Launch {
  std::vector<std::string> argv;  // argv[0] a path
  std::filesystem::path folder;
  std::vector<std::string> extra_env = {};            // "NAME=value"
  std::vector<int> closed = {};                       // standard descriptors left closed
  bool stderr_to_closed_pipe = false;                 // a pipe no one reads: EPIPE
  std::optional<std::uint64_t> file_size_limit = {};  // RLIMIT_FSIZE, bytes
  // As user and group 65534 (nobody) when the test runs as root; `folder`
  // and what is in it are handed to that user first.
  bool unprivileged = false;
};

// The user a Launch with `unprivileged` runs as, when the test is root.
inline constexpr uid_t unprivileged_id = 65534;

// Runs `argv` (argv[0] a path) in `folder` with the parent's environment,
// plus `extra_env` entries ("NAME=value"); waits for it.
Finished run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                     const std::vector<std::string>& extra_env = {});
Finished run_program(const Launch& launch);

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::vector<std::string> entries() const;  // file names, sorted

 private:
  std::filesystem::path path_;
};

// A child that runs while the test looks at it; killed (SIGKILL) if the
// test ends before it does.
class Started {
 public:
  explicit Started(const Launch& launch);
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // Waits for it to end.
  Finished wait();

 private:
  ScratchFolder capture_;  // its stdout and stderr
  pid_t pid_ = -1;
  bool reaped_ = false;
};

std::vector<unsigned char> read_file(const std::filesystem::path& path);

}  // namespace test_support
