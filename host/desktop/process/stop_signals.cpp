#include "host/desktop/process/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "host/desktop/files/temporaries.h"

namespace host {

namespace {

volatile std::sig_atomic_t received = 0;
volatile std::sig_atomic_t calls_interrupted = 0;

// How long a headless run has, after the first stop signal, to reach a look
// at the keyboard or a wait for the display and end there: a program that
// does neither (it only loops) is ended then.
constexpr unsigned stop_grace_seconds = 1;

// Ends the process by `signal` at once, its temporaries removed first.
// Async-signal-safe.
[[noreturn]] void end_now(int signal) {
  remove_temporaries();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal, &default_action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

extern "C" void note_stop(int signal) {
  if (received == 0) {
    received = signal;
    if (calls_interrupted != 0) {
      ::alarm(stop_grace_seconds);
    }
    return;
  }
  // A second one: headless, the run ends at once; in the window it is the
  // run's to take (it drops the files not yet finished).
  if (calls_interrupted != 0) {
    end_now(received);
  }
  received = signal;
}

extern "C" void on_grace_over(int /*signal*/) {
  if (received != 0) {
    end_now(received);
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
  calls_interrupted = calls == Calls::interrupted ? 1 : 0;
  const int flags = calls == Calls::restarted ? SA_RESTART : 0;
  install(SIGALRM, on_grace_over, flags, alarm_);
  install(SIGINT, note_stop, flags, interrupt_);
  install(SIGTERM, note_stop, flags, terminate_);
  install(SIGHUP, note_stop, flags, hang_up_);
  install(SIGPIPE, SIG_IGN, 0, pipe_);
  install(SIGXFSZ, SIG_IGN, 0, file_size_);
}

StopSignals::~StopSignals() {
  ::alarm(0);
  sigaction(SIGALRM, &alarm_, nullptr);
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
  ::alarm(0);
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
