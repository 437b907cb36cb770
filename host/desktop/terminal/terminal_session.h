// The terminal on standard output, taken over for the picture: the
// alternate screen, the cursor hidden, and (when standard input is the
// terminal too) raw input: no echo, no line editing, no signals from keys,
// reads that never wait. Everything goes back as it was when the session
// ends, when the run fails, and on SIGINT, SIGTERM or SIGHUP: the first of
// these asks the run to end (stop_requested), a second one restores the
// terminal at once and ends the process by the signal.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
  [[nodiscard]] static int output();
  // Whether keys can be read: standard input is a terminal.
  [[nodiscard]] bool has_input() const { return input_; }
  // Bytes typed so far (at most out.size()); 0 when none.
  [[nodiscard]] std::size_t read_input(std::span<std::uint8_t> out) const;
  // Waits until input is there or `timeout_ns` has passed (a signal may end
  // the wait early).
  void wait_for_input(std::uint64_t timeout_ns) const;

  // The terminal changed its size since the last call.
  [[nodiscard]] static bool take_resize();
  // SIGINT, SIGTERM or SIGHUP has come.
  [[nodiscard]] static bool stop_requested();

 private:
  bool input_ = false;
  bool raw_ = false;
  bool restored_ = false;
  termios saved_{};
};

}  // namespace host
