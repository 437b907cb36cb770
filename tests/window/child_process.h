// A program the window tests start: its own environment, its standard error
// read back through a pipe, and killed (with all it has) if the test ends
// before it does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace window_test {

using std::chrono::milliseconds;

struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  std::string directory;  // empty: the test's own
};

class ChildProcess {
 public:
  explicit ChildProcess(const Launch& launch);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // Everything read from its standard error so far.
  [[nodiscard]] const std::string& error_output() const { return error_output_; }

  // Reads its standard error until a line holds `text`; false on timeout or
  // when the stream ends first.
  bool wait_for_line(std::string_view text, milliseconds timeout);
  // Its exit status; nothing if it has not ended within `timeout`, or was
  // ended by a signal.
  std::optional<int> wait(milliseconds timeout);
  void kill_now();

 private:
  enum class Read { data, nothing, ended };
  Read read_some(milliseconds timeout);

  pid_t pid_ = -1;
  int error_fd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string error_output_;
};

// Runs `launch` to its end (at most `timeout`): the exit status, or nothing.
std::optional<int> run_to_end(const Launch& launch, milliseconds timeout,
                              std::string* error_output = nullptr);

}  // namespace window_test
