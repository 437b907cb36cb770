// Going through a run's time, for the front ends that show a run as it goes
// (the window, the terminal): F10 one frame on, Shift+F10 one back, Ctrl+F10
// 100 on, Ctrl+Shift+F10 100 back, --start-frame. A frame ahead is run to
// unshown and unpaced. A frame behind is reached by making the run again up
// to it with the input the machine had (host/run_passes.h, through
// pc::Host's rerun_to, rerun_from and rerun): from the last point kept at or
// before it where the program keeps points (host/kept_points.h), else from
// boot. The program never returns by itself and its buffers are its own, so
// there is no going back inside one run. Either way the front end lands
// paused there.
//
// The front end keeps its own pause and says what happens in its own way;
// this keeps where the run is going and what that asks of the machine and
// the pacer.
#pragma once

#include <cstdint>

#include "host/frame_pacing.h"

namespace pc {
class Machine;
}

namespace host {

class TimeTravel {
 public:
  static constexpr std::uint64_t jump = 100;  // Ctrl+F10's frames

  // The frame the F10 keys with Shift or Ctrl ask for from frame `now`:
  // Shift one back, Ctrl `jump` on, both `jump` back; never before frame 1.
  [[nodiscard]] static std::uint64_t frame_asked(std::uint64_t now, bool shift, bool ctrl);

  enum class Asked : std::uint8_t {
    here,        // the frame is the one on screen: nothing to do
    on_the_way,  // ahead, or behind: the front end lets the run go to get there
    recording,   // behind while frames are recorded: a recording only goes forward
  };
  // Goes to `frame` (at least 1) from frame `now`; `recording`: a recording
  // is being made. Behind, the program is to be ended for the run again, and
  // that Escape is kept out of the run's input.
  Asked go_to(std::uint64_t frame, std::uint64_t now, bool recording, pc::Machine& machine,
              ClockPacer& pacer);
  // --start-frame: run to `frame` unshown first, then land paused or not.
  void start_at(std::uint64_t frame, bool paused, ClockPacer& pacer);

  enum class Poll : std::uint8_t {
    shown,    // an ordinary frame
    unshown,  // on the way: the poll is done (while ending, Escape is down)
    arrived,  // the frame asked for: shown, and the front end pauses as paused_on_arrival says
  };
  // At a keyboard poll, frame `polls` just drawn; `escape_held`: the run is
  // ending anyway (a close, --frames), which ends the way there.
  Poll at_poll(std::uint64_t polls, bool escape_held, pc::Machine& machine, ClockPacer& pacer);
  // Whether a run to a frame should let the front end look at its events
  // now (for a close), at frame `polls`: once every so many frames.
  [[nodiscard]] bool events_due(std::uint64_t polls);
  // The program waits for a key before the frame asked for (the input ran
  // out): the run lands at frame `polls`.
  void land_here(std::uint64_t polls) { seek_to_ = polls; }

  // Ending the run, to make it again (every hook call: the program ends
  // itself as soon as it can).
  [[nodiscard]] bool ending() const { return rerun_to_ != 0; }
  // Running to a frame ahead, unshown.
  [[nodiscard]] bool seeking() const { return seek_to_ != 0; }
  [[nodiscard]] std::uint64_t seek_to() const { return seek_to_; }
  // pc::Host's rerun_to() and rerun(): the front end counts its frames from
  // boot again, and the run goes to the frame asked for.
  [[nodiscard]] std::uint64_t rerun_to() const { return rerun_to_; }
  void rerun();
  // pc::Host's rerun_from(): the same from the kept point at `frame`; the
  // front end counts its frames from that one's poll, made again.
  void rerun_from(std::uint64_t frame);
  [[nodiscard]] bool paused_on_arrival() const { return paused_after_; }

  // Why the run does not go back while it is recorded (Asked::recording):
  // by F9, or by --record (`record_option`).
  [[nodiscard]] static const char* cannot_go_back(bool record_option);

  // Whether a person's input reaches the machine: while a replay has more,
  // not, unless the run is `paused`; then theirs takes over and the rest of
  // the replay is dropped (an editor's undo, then new typing).
  [[nodiscard]] static bool input_reaches(pc::Machine& machine, bool paused);

 private:
  std::uint64_t seek_to_ = 0;   // the frame run to unshown (0: none)
  std::uint64_t rerun_to_ = 0;  // the frame to make the run again to (0: none)
  std::uint64_t events_seen_ = 0;
  std::uint32_t slowdown_before_ = 1;
  bool paused_after_ = false;
};

}  // namespace host
