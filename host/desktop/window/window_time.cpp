// Going through a run's time in the window: F10 one frame on, Shift+F10 one
// back, Ctrl+F10 100 on, Ctrl+Shift+F10 100 back, --start-frame. A frame
// ahead is run to unshown and unpaced. A frame behind is reached by making
// the run again from boot up to it with the input the machine had (run.cpp):
// the program never returns by itself and its buffers are its own, so there
// is no going back inside one run. Either way the window lands paused there.
#include "host/desktop/window/window_front_end.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {
// How often a run to a frame looks at the window's events (for a close).
constexpr std::uint64_t seek_pump_frames = 1024;
}  // namespace

void WindowHost::go_to_frame(std::uint64_t frame, pc::Machine& machine) {
  frame = std::max<std::uint64_t>(frame, 1);
  step_ = true;  // out of the pause, to get there
  paused_after_seek_ = true;
  if (frame == polls_) {
    notice("frame " + std::to_string(frame) + " is the first");
    step_ = false;
    return;
  }
  if (frame < polls_ && (recording_.recording() || !record_.empty())) {
    // A recording's frames and times only go forward.
    notice(record_.empty() ? "F9 stops the recording; then the run can go back"
                           : "a run recorded with --record cannot go back");
    step_ = false;
    return;
  }
  slowdown_before_seek_ = pacer_.slowdown();
  pacer_.set_slowdown(ClockPacer::unpaced);
  if (frame > polls_) {
    seek_to_ = frame;
  } else {
    rerun_to_ = frame;
    // The program is ended to be run again: that Escape is no input of
    // the run's.
    machine.set_input_tap(nullptr);
  }
  screen_->set_title(name_ + " - going to frame " + std::to_string(frame));
}

bool WindowHost::seeking(pc::Machine& machine) {
  if (rerun_to_ != 0) {
    machine.keyboard().receive(pc::scan::escape);  // the program ends itself
    return true;
  }
  if (seek_to_ == 0) {
    return false;
  }
  if (polls_ < seek_to_ && !escape_held()) {
    if (polls_ - seek_pumped_ >= seek_pump_frames) {
      seek_pumped_ = polls_;
      pump(machine);
      screen_->set_title(name_ + " - going to frame " + std::to_string(seek_to_) + ", at " +
                         std::to_string(polls_));
    }
    return true;
  }
  seek_to_ = 0;
  seek_pumped_ = 0;
  pacer_.set_slowdown(slowdown_before_seek_);
  pacer_.restart();
  paused_ = paused_after_seek_;
  step_ = false;
  notice("frame " + std::to_string(polls_));
  update_title(true);
  update_indicator();
  return false;  // this poll goes on as any other: shown, and paused
}

void WindowHost::rerun() {
  seek_to_ = rerun_to_;
  rerun_to_ = 0;
  polls_ = 0;
  seek_pumped_ = 0;
  time_ = MachineTime(clock_fps_);
  paused_ = false;
}

bool WindowHost::input_reaches(pc::Machine& machine) const {
  if (!machine.live_input() && paused_) {
    machine.take_over_input();
  }
  return machine.live_input();
}

}  // namespace host
