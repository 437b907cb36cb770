// The window front end: the Host of a machine shown in an SDL window.
//
//   keyboard_poll  once a frame: the frame goes to the sinks, SDL's events
//                  to the keyboard controller and the mouse driver, the
//                  machine is paced to --fps and the frame presented when a
//                  display refresh is due
//   retrace_poll   the clock moves a scan line and the machine is kept in
//                  step with real time; now and then the events are pumped,
//                  so a program that waits for the display keeps its window
//                  alive
//   wait_for_key   events until a key is buffered; the machine's clock
//                  moves on with real time meanwhile
//
// The machine's clock moves as in every front end (host/machine_time.h):
// the window only shows it in real time.
//
// Paused (F5 or Alt+Pause), the front end holds the program inside its keyboard
// poll with the machine clock stopped, so the program stands still between
// two frames; F10 lets it run up to its next poll, exactly one frame.
//
// Closing the window, a stop signal (SIGINT, SIGTERM, SIGHUP) or a --record
// that cannot be written holds Escape down from then on, so the program
// ends itself; so does reaching --frames.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/window/sdl_screen.h"
#include "host/desktop/window/window_commands.h"
#include "host/frame_pacing.h"
#include "host/frame_sink.h"
#include "host/machine_time.h"
#include "host/run_stats.h"
#include "host/stage_inspector.h"
#include "host/time_travel.h"
#include "pc/virtual/host.h"

namespace host {

class WindowHost final : public pc::Host {
 public:
  // `sinks` and `stats` (may be empty, null) must outlive the host;
  // `options.ticks` is the tick count the machine boots with.
  WindowHost(const Options& options, std::span<FrameSink* const> sinks, RunStats* stats,
             std::unique_ptr<SdlScreen> screen);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  // Tells options.looks how the window looks at the end.
  ~WindowHost() override;

  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;
  [[nodiscard]] std::uint64_t rerun_to() const override { return travel_.rerun_to(); }
  void rerun() override;
  [[nodiscard]] bool rerun_from(std::uint64_t frame) override;

 private:
  // window_time.cpp: going through the run's time (host/time_travel.h). A
  // frame ahead is run to unshown and unpaced; one behind by making the run
  // again from boot, after the program has been ended without a trace in
  // its input.
  void go_to_frame(std::uint64_t frame, pc::Machine& machine);
  // At a keyboard poll: true while frames are run to unshown (the poll is
  // then done).
  bool seeking(pc::Machine& machine);
  // The inspector takes every frame, shown or not: its frame count and
  // clock are the run's. At a kept frame's poll made again it resumes there.
  void inspector_frame(pc::Machine& machine, bool shown);
  // A person's input while a replay has more: paused, theirs takes over.
  bool input_reaches(pc::Machine& machine) const;
  // window_host.cpp: time and the picture.
  void present(pc::Machine& machine);
  void hold_last_frame(pc::Machine& machine);
  void stay_paused(pc::Machine& machine);
  // Sleeps until the host's clock has caught up with the machine's.
  void keep_pace(pc::Machine& machine);
  // Between events: the pointer, a notice's end, a picture to draw again.
  void idle(pc::Machine& machine);
  void notice(const std::string& text);
  void update_title(bool now);
  [[nodiscard]] PictureOrigin origin() const;
  [[nodiscard]] bool escape_held() const;
  [[nodiscard]] bool frames_done() const;

  // window_input.cpp: SDL's events.
  void pump(pc::Machine& machine);
  void notice_stop_signal();
  void handle(const SDL_Event& event, pc::Machine& machine);
  void on_key(const SDL_KeyboardEvent& key, pc::Machine& machine);
  bool front_end_key(const SDL_KeyboardEvent& key, pc::Machine& machine);
  void on_mouse_motion(const SDL_MouseMotionEvent& motion, pc::Machine& machine);
  void on_mouse_button(const SDL_MouseButtonEvent& button, pc::Machine& machine);
  void on_window(const SDL_WindowEvent& window);
  void set_paused(bool paused);
  // F4 and Shift+F4: how fast the machine's time is shown; the machine's
  // own clock, and so every picture, stays the same.
  enum class Speed : std::uint8_t { normal, fast, slow };
  void set_speed(Speed speed);
  // The lasting sign in the corner: paused, recording, the speed.
  void update_indicator();

  // window_inspector.cpp: the inspector's panel (F6; Tab and 1..6 choose
  // the view while it shows).
  bool inspector_key(const SDL_KeyboardEvent& key, pc::Machine& machine);
  void refresh_panel(pc::Machine& machine);
  void announce_view();
  void name_panel_point(int x, int y);

  std::string name_;      // the program's: the title, its files and messages
  std::string software_;  // what its files say wrote them
  std::optional<std::uint32_t> frames_;
  std::uint32_t ticks_ = 0;
  std::string input_log_;  // what redraws the run's pictures, if any
  std::string record_;     // --record's file
  bool hold_ = false;
  std::span<FrameSink* const> sinks_;
  RunStats* stats_;
  std::unique_ptr<SdlScreen> screen_;
  std::vector<std::uint8_t> text_picture_;  // text mode, drawn for the screen
  std::uint32_t clock_fps_;
  MachineTime time_;
  ClockPacer pacer_;
  PresentSchedule presents_;
  std::vector<OutputTarget> run_outputs_;  // not free for F12's and F9's names
  RecordingSwitch recording_;
  std::uint64_t polls_ = 0;
  std::uint64_t last_pump_ns_ = 0;
  std::uint64_t last_paced_ns_ = 0;  // the machine's clock when last kept in step
  bool quit_ = false;                // the window was closed, a stop signal, a failed sink
  bool stale_ = false;               // the window needs drawing again
  bool paused_ = false;
  bool step_ = false;  // paused, and one more frame asked for
  TimeTravel travel_;  // where the F10 keys and --start-frame take the run
  Speed speed_ = Speed::normal;
  std::uint32_t normal_slowdown_ = 1;  // --fps N: real time; --fps max: unpaced
  std::uint64_t title_due_ns_ = 0;
  std::uint16_t buttons_ = 0;
  std::bitset<SDL_NUM_SCANCODES> kept_from_pc_;  // down keys the front end took
  StageInspector* inspector_ = nullptr;          // null: the program shows no stages
  bool inspector_resumes_ = false;               // the next poll is a kept frame's, made again
  std::size_t panel_view_ = 0;
  std::string panel_point_;  // what the pointer last named in the panel
  std::string capture_dir_;  // where F12 and F9 write (empty: the current folder)
  WindowLooks* looks_ = nullptr;
};

// The host's steady clock, in nanoseconds.
[[nodiscard]] std::uint64_t steady_now_ns();

}  // namespace host
