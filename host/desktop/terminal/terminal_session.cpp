#include "host/desktop/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string_view>

#include "host/desktop/files/temporaries.h"
#include "host/desktop/process/stop_signals.h"

namespace host {

namespace {

// The terminal's title kept (xterm's stack of titles), the alternate screen,
// the cursor hidden.
constexpr std::string_view enter_sequence = "\x1b[22;2t\x1b[?1049h\x1b[?25l";
// Colours reset, the cursor shown, the alternate screen left, the title
// given back.
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l\x1b[23;2t";

// How long a write waits for the terminal before it asks whether to give up.
constexpr int write_wait_ms = 50;
// How long the end of a session waits for a terminal that does not read:
// long enough for any terminal that still reads, short enough not to hang.
constexpr int leave_waits = 20;
// The same in a signal handler, in polls of 10 ms: a second stop signal
// ends the run at once, a stop (SIGTSTP) may wait a little for the terminal.
constexpr int emergency_waits = 10;
constexpr int suspend_waits = 100;

// The handlers installed, in the order of previous_actions.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};

// What the signal handlers see. One session at a time.
std::atomic<bool> resized{false};
std::atomic<int> stops{0};
std::atomic<bool> taken_over{false};  // the terminal is in the session's modes
std::atomic<bool> armed{false};       // the session is open: SIGCONT takes it over again
std::atomic<int> terminal_output{STDOUT_FILENO};
termios saved_termios{};
termios raw_termios{};
bool raw_input = false;

struct sigaction previous_actions[std::size(handled_signals)];

// The picture's writes wait while the terminal changes hands, so that the
// sequences that change it are not kept out by a frame.
std::atomic<bool> picture_held{false};

// What the terminal takes within `waits` polls of 10 ms: safe in a signal
// handler, since the session's descriptor never blocks.
void write_within(std::string_view bytes, int waits) {
  const int fd = terminal_output.load();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits-- > 0) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, 10);
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The modes first: they matter most, and a write may find the terminal full.
// Only async-signal-safe calls here and below: write, tcsetattr, sigaction,
// sigprocmask, raise.
void give_terminal_back(int waits) {
  if (!taken_over.exchange(false)) {
    return;
  }
  const int saved_errno = errno;
  picture_held.store(true);
  if (raw_input) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  }
  write_within(leave_sequence, waits);
  errno = saved_errno;
}

// Again, whatever state the terminal is in: after a stop that the session
// never saw (SIGSTOP), the shell has had the terminal meanwhile.
void take_terminal_over() {
  taken_over.store(true);
  const int saved_errno = errno;
  picture_held.store(true);
  if (raw_input) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw_termios);
  }
  write_within(enter_sequence, suspend_waits);
  resized.store(true);  // the terminal was someone else's: draw it all again
  picture_held.store(false);
  errno = saved_errno;
}

void on_stop_signal(int signal_number) {
  if (stops.fetch_add(1) == 0) {
    return;  // the run ends itself at its next look at the keyboard
  }
  give_terminal_back(emergency_waits);
  remove_temporaries();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

void on_suspend(int signal_number) {
  give_terminal_back(suspend_waits);
  // Stopped as the default action stops it; the handler is back once the
  // process goes on, and SIGCONT takes the terminal over again.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  struct sigaction ours {};
  ::sigaction(signal_number, &action, &ours);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal_number);
  ::sigaction(signal_number, &ours, nullptr);
}

void on_continue(int /*signal_number*/) {
  if (armed.load()) {
    take_terminal_over();
  }
}

void on_resize(int /*signal_number*/) {
  resized.store(true);
}

void install_handlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    const int signal_number = handled_signals[i];
    switch (signal_number) {
      case SIGWINCH: action.sa_handler = on_resize; break;
      case SIGTSTP: action.sa_handler = on_suspend; break;
      case SIGCONT: action.sa_handler = on_continue; break;
      default: action.sa_handler = on_stop_signal; break;
    }
    ::sigaction(signal_number, &action, &previous_actions[i]);
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    ::sigaction(handled_signals[i], &previous_actions[i], nullptr);
  }
}

// A descriptor of the terminal of standard output that never blocks, opened
// anew so that the flag is the session's alone; standard output itself when
// the terminal has no name to open.
int open_output() {
  char name[256];
  if (::ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) {
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::isatty(fd) == 1) {
      return fd;
    }
    if (fd >= 0) {
      ::close(fd);
    }
  }
  return STDOUT_FILENO;
}

// Waits a while for the terminal, up to `waits` times, then gives up.
void write_for_a_while(std::string_view bytes) {
  int waits = 0;
  std::size_t sent = 0;
  static_cast<void>(TerminalSession::write_out(
      bytes, [&waits] { return ++waits >= leave_waits; }, sent));
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& error) {
  if (::isatty(STDOUT_FILENO) != 1) {
    error = "--terminal needs a terminal on standard output, not a pipe or a file";
    return nullptr;
  }
  auto session = std::make_unique<TerminalSession>();
  session->input_ = ::isatty(STDIN_FILENO) == 1;
  termios raw{};
  if (session->input_ && ::tcgetattr(STDIN_FILENO, &session->saved_) == 0) {
    raw = session->saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    session->raw_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  resized.store(false);
  stops.store(0);
  terminal_output.store(open_output());
  saved_termios = session->saved_;
  raw_termios = raw;
  raw_input = session->raw_;
  picture_held.store(false);
  taken_over.store(true);
  armed.store(true);
  install_handlers();
  write_for_a_while(enter_sequence);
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
  armed.store(false);
  // The modes before anything else, so that a signal in between finds the
  // terminal restored or restores it itself.
  if (raw_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  if (taken_over.exchange(false)) {
    write_for_a_while(leave_sequence);
  }
  remove_handlers();
  const int fd = terminal_output.exchange(STDOUT_FILENO);
  if (fd != STDOUT_FILENO) {
    ::close(fd);
  }
}

int TerminalSession::write_some(std::string_view bytes, std::size_t& sent) {
  if (picture_held.load()) {
    ::poll(nullptr, 0, write_wait_ms);
    return EAGAIN;
  }
  const int fd = terminal_output.load();
  const ssize_t written = ::write(fd, bytes.data() + sent, bytes.size() - sent);
  if (written > 0) {
    sent += static_cast<std::size_t>(written);
    return 0;
  }
  if (written == 0) {
    return EIO;
  }
  if (errno == EINTR) {
    return 0;
  }
  if (errno != EAGAIN && errno != EWOULDBLOCK) {
    return errno;
  }
  pollfd out{fd, POLLOUT, 0};
  return ::poll(&out, 1, write_wait_ms) == 0 ? EAGAIN : 0;
}

TerminalSize TerminalSession::size() {
  winsize window{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

std::size_t TerminalSession::read_input(std::span<std::uint8_t> out) const {
  if (!raw_) {
    return 0;
  }
  // Raw mode makes reads return at once, but a shell may have put the
  // terminal back in line mode meanwhile: only what is there is read.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) != 1 || (input.revents & POLLIN) == 0) {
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

void TerminalSession::give_back_now() noexcept {
  armed.store(false);
  give_terminal_back(emergency_waits);
}

bool TerminalSession::take_resize() {
  return resized.exchange(false);
}

bool TerminalSession::stop_requested() {
  // One that came before the session (while the note on the colours was
  // in sight) asks it too.
  return stops.load() > 0 || stop_signal() != 0;
}

}  // namespace host
