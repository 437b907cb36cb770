/*
 * Runs an Xvfb child process for as long as the object lives. The constructor forks, hands the
 * server the write end of a pipe and blocks in read_display until a full line arrives, the pipe
 * ends or ready_timeout passes. Failure is left in error_ with display_ empty, which ok() reports.
 * The destructor stops and reaps the child even if it never became ready.
 */
#include "tests/window/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto ready_timeout = std::chrono::seconds(20);
constexpr auto stop_timeout = std::chrono::seconds(5);

// The display number Xvfb writes once it accepts clients; empty if it does
// not within the time.
std::string read_display(int fd) {
  std::string text;
  const auto deadline = Clock::now() + ready_timeout;
  while (Clock::now() < deadline && text.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop look at the deadline again while the server is
    // silent.
    if (poll(&p, 1, 100) <= 0) {
      continue;
    }
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      break;  // it has gone
    }
    // The number may arrive in pieces, so text is collected up to the newline: "12\n" becomes
    // ":12".
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t end = text.find('\n');
  if (end == std::string::npos || end == 0) {
    return {};
  }
  std::string display = ":";
  display.append(text, 0, end);
  return display;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "cannot make a pipe for Xvfb";
    return;
  }
  // Only the read end is closed on exec; the server must inherit the write end, whose number it
  // gets as an argument.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string fd_text = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{XVFB_PROGRAM, "-displayfd", fd_text, "-screen", "0",
                                screen,       "-nolisten",  "tcp",   "-noreset"};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    // These pointers lead into the strings of args, which must stay unchanged until execv.
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held its own copy of the write end, read would not see the end of the pipe if
  // the server died early.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  display_ = read_display(fds[0]);
  close(fds[0]);
  if (display_.empty()) {
    error_ = std::string("Xvfb (") + XVFB_PROGRAM + ") did not start";
  }
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) {
    return;
  }
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + stop_timeout;
  // A result of 0 means the child is still running; once waitpid has reaped it, the loop ends.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace window_test
