/*
 * Steers a run to an asked-for frame through two targets: seek_to_ for a frame ahead, rerun_to_
 * for one behind. go_to sets one of them and unpaces the run; at_poll then hides frames until the
 * seek target is reached, or sends Escape at each poll so that the program ends. rerun turns the
 * backward target into a forward one, so both ways finish in at_poll, which restores the pace.
 */
#include "host/time_travel.h"

#include <algorithm>

#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {
// How often a run to a frame lets the front end look at its events.
constexpr std::uint64_t events_frames = 1024;
}  // namespace

std::uint64_t TimeTravel::frame_asked(std::uint64_t now, bool shift, bool ctrl) {
  if (ctrl) {
    // Compared before subtracting, as the numbers are unsigned: from 250 this gives 150, from 100
    // or less it gives 1.
    return shift ? (now > jump ? now - jump : 1) : now + jump;
  }
  return now > 1 ? now - 1 : 1;
}

TimeTravel::Asked TimeTravel::go_to(std::uint64_t frame, std::uint64_t now, bool recording,
                                    pc::Machine& machine, ClockPacer& pacer) {
  frame = std::max<std::uint64_t>(frame, 1);
  if (frame == now) {
    return Asked::here;
  }
  if (frame < now && recording) {
    return Asked::recording;
  }
  paused_after_ = true;
  slowdown_before_ = pacer.slowdown();
  pacer.set_slowdown(ClockPacer::unpaced);
  if (frame > now) {
    seek_to_ = frame;
  } else {
    rerun_to_ = frame;
    // The program is ended to be run again: that Escape is no input of the
    // run's.
    machine.set_input_tap(nullptr);
  }
  return Asked::on_the_way;
}

void TimeTravel::start_at(std::uint64_t frame, bool paused, ClockPacer& pacer) {
  seek_to_ = frame;
  paused_after_ = paused;
  slowdown_before_ = pacer.slowdown();
  pacer.set_slowdown(ClockPacer::unpaced);
}

TimeTravel::Poll TimeTravel::at_poll(std::uint64_t polls, bool escape_held, pc::Machine& machine,
                                     ClockPacer& pacer) {
  if (rerun_to_ != 0) {
    machine.keyboard().receive(pc::scan::escape);  // the program ends itself
    return Poll::unshown;
  }
  if (seek_to_ == 0) {
    return Poll::shown;
  }
  // Escape already held ends the seek early, so a closing run gets its pace back too.
  if (polls < seek_to_ && !escape_held) {
    return Poll::unshown;
  }
  seek_to_ = 0;
  events_seen_ = 0;
  pacer.set_slowdown(slowdown_before_);
  pacer.restart();
  return Poll::arrived;
}

bool TimeTravel::events_due(std::uint64_t polls) {
  if (polls - events_seen_ < events_frames) {
    return false;
  }
  events_seen_ = polls;
  return true;
}

void TimeTravel::rerun() {
  seek_to_ = rerun_to_;
  rerun_to_ = 0;
  events_seen_ = 0;
}

void TimeTravel::rerun_from(std::uint64_t frame) {
  // rerun() clears events_seen_, so the kept point's frame is stored after it; events_due then
  // counts its 1024 frames from there.
  rerun();
  events_seen_ = frame;
}

const char* TimeTravel::cannot_go_back(bool record_option) {
  return record_option ? "a run recorded with --record cannot go back"
                       : "F9 stops the recording; then the run can go back";
}

bool TimeTravel::input_reaches(pc::Machine& machine, bool paused) {
  if (!machine.live_input() && paused) {
    machine.take_over_input();
  }
  return machine.live_input();
}

}  // namespace host
