#include "host/desktop/process/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_stop(int signal) {
  if (received == 0) {
    received = signal;
  }
}

void install(int signal, void (*handler)(int), int flags, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, &previous);
}

}  // namespace

StopSignals::StopSignals(Calls calls) {
  received = 0;
  const int flags = calls == Calls::restarted ? SA_RESTART : 0;
  install(SIGINT, note_stop, flags, interrupt_);
  install(SIGTERM, note_stop, flags, terminate_);
  install(SIGHUP, note_stop, flags, hang_up_);
  install(SIGPIPE, SIG_IGN, 0, pipe_);
  install(SIGXFSZ, SIG_IGN, 0, file_size_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &interrupt_, nullptr);
  sigaction(SIGTERM, &terminate_, nullptr);
  sigaction(SIGHUP, &hang_up_, nullptr);
  sigaction(SIGPIPE, &pipe_, nullptr);
  sigaction(SIGXFSZ, &file_size_, nullptr);
}

int stop_signal() {
  return received;
}

void forget_stop_signal() {
  received = 0;
}

int signal_exit_status(int signal) {
  return 128 + signal;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

bool ensure_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
      continue;
    }
    // The lowest free number is this one, since those below it are open.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) {
      if (opened >= 0) {
        ::close(opened);
      }
      return false;
    }
  }
  return true;
}

}  // namespace host
