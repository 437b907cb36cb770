#include "tests/terminal/tmux_pane.h"

#include <signal.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/support/subprocess.h"

namespace terminal_test {

namespace {

// A server of its own for each pane, even in one folder: a new server on
// the socket of one still ending would find that one.
std::string socket_name() {
  static std::atomic<int> panes{0};
  return "tmux-" + std::to_string(panes++) + ".socket";
}

// Ended: no such process, or one that is only waiting to be reaped (a
// server's parent, once the client that started it is gone, need not reap
// it at once).
bool process_gone(pid_t pid) {
  if (::kill(pid, 0) != 0) {
    return true;
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.compare(after_name, 3, ") Z") == 0;
}

}  // namespace

TmuxPane::TmuxPane(const std::filesystem::path& folder, int columns, int rows,
                   const std::string& command)
    : folder_(folder), socket_((folder / socket_name()).string()) {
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
  if (server_pid_ > 0 &&
      !wait_until([this] { return process_gone(server_pid_); }, milliseconds(2000))) {
    ::kill(server_pid_, SIGKILL);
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
