// A tmux server of a test's own, with one pane running one command. Its
// socket lives in the test's folder, so tests running at the same time
// never meet; it is killed (kill-server, then by its process id) when the
// object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

using std::chrono::milliseconds;

inline constexpr milliseconds pane_timeout{20000};

class TmuxPane {
 public:
  // `command` runs in the pane under sh, in `folder`.
  TmuxPane(const std::filesystem::path& folder, int columns, int rows, const std::string& command);
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;
  ~TmuxPane();

  [[nodiscard]] bool started() const { return server_pid_ > 0; }
  // The pane's cells with their colours: capture-pane -e -p.
  [[nodiscard]] std::string capture() const;
  // A format of tmux's expanded for the pane (display-message -p).
  [[nodiscard]] std::string display(const std::string& format) const;
  bool send_keys(const std::vector<std::string>& keys) const;
  bool resize(int columns, int rows) const;

 private:
  struct Result {
    int status = -1;
    std::string out;
  };
  Result tmux(std::vector<std::string> args) const;

  std::filesystem::path folder_;
  std::string socket_;
  pid_t server_pid_ = -1;
};

// Calls `done` every 20 ms until it is true or `timeout` has passed.
bool wait_until(const std::function<bool()>& done, milliseconds timeout = pane_timeout);

// A word as one argument of sh: in single quotes.
std::string shell_quoted(const std::string& word);

}  // namespace terminal_test
