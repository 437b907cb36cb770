// The terminal front end: the Host of a machine shown as text in the
// terminal on standard output (host/desktop/terminal/terminal_screen.h), with keys
// from the terminal on standard input.
//
//   keyboard_poll  once a frame: the frame goes to the sinks and to the
//                  terminal (terminal_presenter.h); keys are read and the
//                  machine is paced to --fps, reading keys while it waits
//   retrace_poll   the clock moves a scan line and the machine is kept in
//                  step with real time; now and then keys are read, so a
//                  program that waits for the display still gets them
//   wait_for_key   keys until one is buffered; the machine's clock moves on
//                  with real time meanwhile
//
// The window's keys are the terminal's too: F5 pauses and resumes (the
// program stands still inside its keyboard poll), F10 steps a frame,
// Shift+F10 one back, Ctrl+F10 100 on and Ctrl+Shift+F10 100 back (the
// window's time travel, host/time_travel.h), F4 and Shift+F4 fast forward
// and slow motion, F12 a screenshot and F9 a recording, named as the window
// names them. What they say goes to stderr
// once the terminal is restored, unless stderr is elsewhere.
//
// The machine's clock moves as in every front end (host/machine_time.h):
// the terminal only shows it in real time.
//
// Ctrl+C, SIGINT, SIGTERM and SIGHUP hold Escape down from then on, so the
// program ends itself; so does reaching --frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/terminal/held_key.h"
#include "host/desktop/terminal/terminal_keys.h"
#include "host/desktop/terminal/terminal_presenter.h"
#include "host/desktop/terminal/terminal_session.h"
#include "host/desktop/window/window_commands.h"
#include "host/frame_pacing.h"
#include "host/frame_sink.h"
#include "host/machine_time.h"
#include "host/result.h"
#include "host/run_stats.h"
#include "host/time_travel.h"
#include "pc/virtual/host.h"

namespace host {

class TerminalHost final : public pc::Host {
 public:
  // `sinks` and `stats` (may be empty, null) must outlive the host.
  TerminalHost(const Options& options, std::span<FrameSink* const> sinks, RunStats* stats,
               std::unique_ptr<TerminalSession> session, TerminalColours colours);
  ~TerminalHost() override;

  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;
  [[nodiscard]] std::uint64_t rerun_to() const override { return travel_.rerun_to(); }
  void rerun() override;
  [[nodiscard]] bool rerun_from(std::uint64_t frame) override;

  // Gives the terminal back as it was; with --stats, says how many frames
  // went out and how large they were. False, with one line on stderr, when
  // the terminal could not be written.
  bool close(bool stats);

 private:
  void present(pc::Machine& machine);
  // The terminal's title, as the window's: at once when `now`, else at most
  // four times a second (the frame counts of a recording move every frame).
  void update_title(bool now);
  void take_events(pc::Machine& machine, std::uint64_t seen_in_poll);
  void wait_until_ns(std::uint64_t due_ns, pc::Machine& machine);
  void hold_last_frame(pc::Machine& machine);
  // F4, F5, F9, F10 (with Shift and Ctrl) and F12: true when `key` was
  // one, and is done.
  bool front_end_key(const TerminalKey& key, pc::Machine& machine);
  // Going through the run's time: to a frame ahead unshown, or behind by
  // the run made again from boot; true at a keyboard poll while on the way
  // (the poll is then done).
  void go_to_frame(std::uint64_t frame, pc::Machine& machine);
  bool seeking(pc::Machine& machine);
  void stay_paused(pc::Machine& machine);
  void tell(const std::string& line);
  [[nodiscard]] bool frames_done() const { return frames_ && polls_ >= *frames_; }

  std::string name_;  // the program's, for its messages
  std::optional<std::uint32_t> frames_;
  bool hold_ = false;
  std::span<FrameSink* const> sinks_;
  RunStats* stats_;
  std::unique_ptr<TerminalSession> session_;
  std::uint32_t clock_fps_;
  MachineTime time_;
  ClockPacer pacer_;
  TerminalKeyDecoder decoder_;
  HeldKey held_;
  std::uint64_t polls_ = 0;
  std::uint64_t title_due_ns_ = 0;  // when the title may change again by itself
  std::uint64_t last_events_ns_ = 0;
  std::uint64_t last_paced_ns_ = 0;  // the machine's clock when last kept in step
  bool quit_ = false;                // Ctrl+C or a signal
  bool last_frame_shown_ = false;
  bool paused_ = false;
  bool step_ = false;  // paused, and one more frame asked for
  // Paused and at its poll: a pause asked for between polls starts at the
  // next, which is the frame the title names.
  bool standing_still_ = false;
  std::uint32_t normal_slowdown_ = 1;
  TimeTravel travel_;
  std::uint32_t ticks_ = 0;
  std::string software_;
  std::string record_;                     // --record's file
  std::string input_log_;                  // what redraws the run's pictures, if any
  std::vector<OutputTarget> run_outputs_;  // not free for F12's and F9's names
  RecordingSwitch recording_;
  std::string capture_dir_;        // where F12 and F9 write (empty: the current folder)
  bool tell_now_ = false;          // stderr is not the terminal
  std::vector<std::string> told_;  // what the keys said, for after the run
  std::unique_ptr<TerminalPresenter> presenter_;  // last: gone first, before the session
};

// Takes over the terminal; the failure's line when there is no terminal on
// standard output. Says in one line on stderr when the terminal does not
// claim 24-bit colour and xterm's 256 colours are used; when stderr is the
// terminal, that line stays in sight for two seconds before the picture
// starts (less if a stop signal comes).
[[nodiscard]] Result<std::unique_ptr<TerminalHost>> open_terminal(const Options& options,
                                                                  std::span<FrameSink* const> sinks,
                                                                  RunStats* stats);

}  // namespace host
