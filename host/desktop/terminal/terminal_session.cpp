#include "host/desktop/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string_view>

namespace host {

namespace {

constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l";
// Colours reset, the cursor shown, the alternate screen left.
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handlers see. One session at a time.
std::atomic<bool> resized{false};
std::atomic<int> stops{0};
std::atomic<bool> emergency_armed{false};
termios emergency_termios{};
bool emergency_raw = false;

struct sigaction previous_actions[4];

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Only async-signal-safe calls here: write, tcsetattr, sigaction, raise.
void on_stop_signal(int signal_number) {
  if (stops.fetch_add(1) == 0) {
    return;  // the run ends itself at its next look at the keyboard
  }
  if (emergency_armed.exchange(false)) {
    write_all(STDOUT_FILENO, leave_sequence);
    if (emergency_raw) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &emergency_termios);
    }
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

void on_resize(int /*signal_number*/) {
  resized.store(true);
}

void install_handlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_stop_signal;
  for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
    ::sigaction(stop_signals[i], &action, &previous_actions[i]);
  }
  action.sa_handler = on_resize;
  ::sigaction(SIGWINCH, &action, &previous_actions[3]);
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
    ::sigaction(stop_signals[i], &previous_actions[i], nullptr);
  }
  ::sigaction(SIGWINCH, &previous_actions[3], nullptr);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& error) {
  if (::isatty(STDOUT_FILENO) != 1) {
    error = "--terminal needs a terminal on standard output, not a pipe or a file";
    return nullptr;
  }
  auto session = std::make_unique<TerminalSession>();
  session->input_ = ::isatty(STDIN_FILENO) == 1;
  if (session->input_ && ::tcgetattr(STDIN_FILENO, &session->saved_) == 0) {
    termios raw = session->saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    session->raw_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  resized.store(false);
  stops.store(0);
  emergency_termios = session->saved_;
  emergency_raw = session->raw_;
  emergency_armed.store(true);
  install_handlers();
  write_all(STDOUT_FILENO, enter_sequence);
  return session;
}

TerminalSession::~TerminalSession() {
  restore();
}

void TerminalSession::restore() {
  if (restored_) {
    return;
  }
  restored_ = true;
  emergency_armed.store(false);
  write_all(STDOUT_FILENO, leave_sequence);
  if (raw_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  remove_handlers();
}

TerminalSize TerminalSession::size() {
  winsize window{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

int TerminalSession::output() {
  return STDOUT_FILENO;
}

std::size_t TerminalSession::read_input(std::span<std::uint8_t> out) const {
  if (!raw_) {
    return 0;
  }
  const ssize_t got = ::read(STDIN_FILENO, out.data(), out.size());
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void TerminalSession::wait_for_input(std::uint64_t timeout_ns) const {
  const timespec timeout{static_cast<time_t>(timeout_ns / 1'000'000'000),
                         static_cast<long>(timeout_ns % 1'000'000'000)};
  pollfd input{raw_ ? STDIN_FILENO : -1, POLLIN, 0};
  ::ppoll(&input, 1, &timeout, nullptr);
}

bool TerminalSession::take_resize() {
  return resized.exchange(false);
}

bool TerminalSession::stop_requested() {
  return stops.load() > 0;
}

}  // namespace host
