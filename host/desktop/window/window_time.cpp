// Going through a run's time in the window: the F10 keys and --start-frame,
// through the time travel every front end that shows a run shares
// (host/time_travel.h); here, what the window shows of it.
#include <utility>

#include "host/desktop/window/window_front_end.h"
#include "pc/virtual/machine.h"

namespace host {

void WindowHost::go_to_frame(std::uint64_t frame, pc::Machine& machine) {
  const bool recording = recording_.recording() || !record_.empty();
  switch (travel_.go_to(frame, polls_, recording, machine, pacer_)) {
    case TimeTravel::Asked::here:
      notice("frame " + std::to_string(polls_) + " is the first");
      return;
    case TimeTravel::Asked::recording: notice(TimeTravel::cannot_go_back(!record_.empty())); return;
    case TimeTravel::Asked::on_the_way: break;
  }
  step_ = true;  // out of the pause, to get there
  screen_->set_title(name_ + " - going to frame " +
                     std::to_string(std::max<std::uint64_t>(frame, 1)));
}

bool WindowHost::seeking(pc::Machine& machine) {
  switch (travel_.at_poll(polls_, escape_held(), machine, pacer_)) {
    case TimeTravel::Poll::shown: return false;
    case TimeTravel::Poll::unshown:
      if (travel_.seeking() && travel_.events_due(polls_)) {
        pump(machine);
        screen_->set_title(name_ + " - going to frame " + std::to_string(travel_.seek_to()) +
                           ", at " + std::to_string(polls_));
      }
      return true;
    case TimeTravel::Poll::arrived: break;
  }
  paused_ = travel_.paused_on_arrival();
  step_ = false;
  notice("frame " + std::to_string(polls_));
  update_title(true);
  update_indicator();
  return false;  // this poll goes on as any other: shown, and paused
}

void WindowHost::inspector_frame(pc::Machine& machine, bool shown) {
  if (inspector_ == nullptr) {
    return;
  }
  if (std::exchange(inspector_resumes_, false)) {
    inspector_->resume(machine, polls_);  // shown, it follows the sinks' frame_drawn: the same
  } else if (!shown) {
    inspector_->frame_drawn(machine, machine.clock().now_ns());  // the sinks have it when shown
  }
}

void WindowHost::rerun() {
  travel_.rerun();
  polls_ = 0;
  time_ = MachineTime(clock_fps_);
  paused_ = false;
  if (inspector_ != nullptr) {
    inspector_->start(ticks_);
  }
}

bool WindowHost::rerun_from(std::uint64_t frame) {
  // The inspector cannot know a kept frame's own start, only the frames'
  // after it: it is not to be the frame landed on.
  if (inspector_ != nullptr && frame == travel_.rerun_to() && frame > 1) {
    return false;
  }
  if (inspector_ != nullptr) {
    inspector_->start(ticks_);
    inspector_resumes_ = true;
  }
  travel_.rerun_from(frame);
  polls_ = frame - 1;
  time_ = MachineTime(clock_fps_);
  time_.poll_again();
  paused_ = false;
  return true;
}

bool WindowHost::input_reaches(pc::Machine& machine) const {
  return TimeTravel::input_reaches(machine, paused_);
}

}  // namespace host
