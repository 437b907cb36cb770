#include "tests/terminal/tmux_pane.h"

#include <signal.h>

#include <thread>

#include "tests/support/subprocess.h"

namespace terminal_test {

TmuxPane::TmuxPane(const std::filesystem::path& folder, int columns, int rows,
                   const std::string& command)
    : folder_(folder), socket_((folder / "tmux.socket").string()) {
  // No configuration of the user's; the pane's size as asked, whatever
  // clients there are (none).
  const Result started =
      tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns), "-y",
            std::to_string(rows), "-c", folder.string(), command});
  if (started.status != 0) {
    return;
  }
  const std::string pid = display("#{pid}");
  if (!pid.empty()) {
    server_pid_ = static_cast<pid_t>(std::stol(pid));
  }
}

TmuxPane::~TmuxPane() {
  tmux({"kill-server"});
  if (server_pid_ > 0) {
    ::kill(server_pid_, SIGKILL);  // gone already, unless kill-server failed
  }
}

TmuxPane::Result TmuxPane::tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {TMUX_PROGRAM, "-S", socket_});
  const test_support::Finished finished = test_support::run_program(args, folder_);
  return {finished.status, finished.out};
}

std::string TmuxPane::capture() const {
  return tmux({"capture-pane", "-e", "-p"}).out;
}

std::string TmuxPane::display(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", format}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  return out;
}

bool TmuxPane::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  return tmux(args).status == 0;
}

bool TmuxPane::resize(int columns, int rows) const {
  return tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)})
             .status == 0;
}

bool wait_until(const std::function<bool()>& done, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace terminal_test
