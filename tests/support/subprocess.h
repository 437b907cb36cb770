// Test support: run the mode13 executable (or any program) as a child, in a
// folder of the test's choosing, and collect what it said and how it ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct Finished {
  int status = -1;  // the exit status, or -1 if the child did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) in `folder` with the parent's environment,
// plus `extra_env` entries ("NAME=value"); waits for it.
Finished run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                     const std::vector<std::string>& extra_env = {});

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

std::vector<unsigned char> read_file(const std::filesystem::path& path);

}  // namespace test_support
