// The terminal on standard output, taken over for the picture: the
// alternate screen, the cursor hidden, and (when standard input is the
// terminal too) raw input: no echo, no line editing, no signals from keys,
// reads that never wait. Everything goes back as it was when the session
// ends, when the run fails, and on SIGINT, SIGTERM or SIGHUP: the first of
// these asks the run to end (stop_requested), a second one restores the
// terminal at once and ends the process by the signal.
//
// Job control: SIGTSTP gives the terminal back and stops the process;
// SIGCONT takes it over again (whatever the shell did to its modes meanwhile)
// and has the picture drawn again whole.
//
// The picture goes out through a descriptor of the session's own, opened on
// the same terminal without waiting (O_NONBLOCK), so that no write can hang
// the process: a terminal that stops reading holds up a frame, never a
// signal, and a terminal left non-blocking by an earlier program is waited
// for (poll) like any other. Nobody else's view of the terminal changes.
#pragma once

#include <termios.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/desktop/terminal/terminal_screen.h"

namespace host {

class TerminalSession {
 public:
  // Nothing, with one line in `error`, when standard output is no terminal.
  static std::unique_ptr<TerminalSession> open(std::string& error);

  TerminalSession() = default;  // not yet taken over: open() does that
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // Leaves the terminal as it found it (done once; the destructor does it
  // if nobody has).
  void restore();

  [[nodiscard]] static TerminalSize size();
  // Writes all of `bytes` to the terminal, waiting for it as long as it
  // takes, unless `give_up()` becomes true meanwhile (it is asked every
  // 50 ms of waiting). 0, or the errno of a write that failed; EAGAIN when
  // it gave up.
  template <typename GiveUp>
  static int write_out(std::string_view bytes, GiveUp give_up, std::size_t& sent);
  // Whether keys can be read: standard input is a terminal.
  [[nodiscard]] bool has_input() const { return input_; }
  // Bytes typed so far (at most out.size()); 0 when none.
  [[nodiscard]] std::size_t read_input(std::span<std::uint8_t> out) const;
  // Waits until input is there or `timeout_ns` has passed (a signal may end
  // the wait early).
  void wait_for_input(std::uint64_t timeout_ns) const;

  // The terminal as it was, at once, from anywhere (an atexit handler, a
  // signal handler): the modes first, then what the terminal takes without
  // waiting long. Async-signal-safe; nothing when no session has it.
  static void give_back_now() noexcept;

  // The terminal changed its size since the last call.
  [[nodiscard]] static bool take_resize();
  // SIGINT, SIGTERM or SIGHUP has come (to the session, or to the run
  // before the session took the terminal over).
  [[nodiscard]] static bool stop_requested();

 private:
  // One write's worth of waiting for the terminal, then the bytes it took.
  static int write_some(std::string_view bytes, std::size_t& sent);

  bool input_ = false;
  bool raw_ = false;
  bool restored_ = false;
  termios saved_{};
};

template <typename GiveUp>
int TerminalSession::write_out(std::string_view bytes, GiveUp give_up, std::size_t& sent) {
  sent = 0;
  while (sent < bytes.size()) {
    const int error = write_some(bytes, sent);
    if (error == EAGAIN) {
      if (give_up()) {
        return EAGAIN;
      }
    } else if (error != 0) {
      return error;
    }
  }
  return 0;
}

}  // namespace host
