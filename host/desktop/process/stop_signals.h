// The signals that ask a run to stop (SIGINT from Ctrl+C, SIGTERM, SIGHUP
// from a closed terminal), and the ones a run must survive (SIGPIPE from a
// closed pipe on stderr, SIGXFSZ from a file-size limit: the write that
// failed says so with EPIPE or EFBIG instead).
//
// The handler only notes the signal; the front end looks at the next frame
// and ends the run there, so that every file is closed and every temporary
// removed by the code that made it; headless, a program that only waits for
// the display is ended at its wait (host/headless_host.h). Headless, a
// second signal, or a program that neither looks at the keyboard nor waits
// for the display within a second of the first, ends the process at once by
// that signal, the temporaries removed first
// (host/desktop/files/temporaries.h).
#pragma once

#include <csignal>

namespace host {

class StopSignals {
 public:
  enum class Calls {
    // A stop ends the run and its files: a write that waits (a pipe's
    // reader that reads no more) is broken off, with EINTR.
    interrupted,
    // A stop is a close that finishes the files: no call is broken off.
    restarted,
  };
  // Installs the handlers and forgets any earlier stop request.
  explicit StopSignals(Calls calls);
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // Puts back the dispositions there were before.
  ~StopSignals();

 private:
  struct sigaction interrupt_ {};
  struct sigaction terminate_ {};
  struct sigaction hang_up_ {};
  struct sigaction pipe_ {};
  struct sigaction file_size_ {};
  struct sigaction alarm_ {};
};

// The stop signal received while StopSignals was in place, or 0.
[[nodiscard]] int stop_signal();

// Forgets the stop signal received so far (the window took it as a close).
void forget_stop_signal();

// The conventional exit status of a run ended by `signal`: 128 + its number.
[[nodiscard]] int signal_exit_status(int signal);

// "SIGINT", "SIGTERM", "SIGHUP"; "a signal" for any other.
[[nodiscard]] const char* signal_name(int signal);

// A closed descriptor 0, 1 or 2 is opened on /dev/null, so that no file the
// run opens can take its number (and an error message land in a dump).
// False when that could not be done.
[[nodiscard]] bool ensure_standard_descriptors();

}  // namespace host
