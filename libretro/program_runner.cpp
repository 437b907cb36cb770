#include "libretro/program_runner.h"

#include <span>

#include "host/palette_widening.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"

namespace libretro_core {

namespace {

// Unwinds a program that goes on after a second of Escape held down.
struct RunAbandoned {};
constexpr std::uint32_t polls_before_abandoning = frames_per_second;

void apply(pc::Machine& machine, const InputEvent& event) {
  switch (event.kind) {
    case EventKind::key_byte: machine.keyboard().receive(event.value); break;
    case EventKind::mouse_move: machine.mouse().move_to(event.x, event.y); break;
    case EventKind::mouse_buttons: machine.mouse().set_buttons(event.value); break;
  }
}

}  // namespace

void ProgramRunner::start(const RunState& state) {
  begin(state, nullptr);
}

void ProgramRunner::start_from(const RunState& state, const StatePoint& point) {
  if (keeping_ == nullptr || state.frames == 0 || point.program_bytes != keeping_->state_bytes) {
    begin(state, nullptr);
    return;
  }
  begin(state, &point);
}

void ProgramRunner::begin(const RunState& state, const StatePoint* point) {
  stop();
  state_ = state;
  target_frames_ = state.frames;
  state_.frames = 0;
  // From a point, the machine has had every event already.
  replayed_ = point != nullptr ? state_.events.size() : 0;
  resume_from_ = point;
  incoming_.clear();
  stopping_ = false;
  finished_ = false;
  status_ = 0;
  stop_polls_ = 0;
  polls_ = 0;
  time_.emplace(frames_per_second);
  thread_ = std::thread([this] { program_thread(); });
  to_frontend_.acquire();
  resume_from_ = nullptr;
}

bool ProgramRunner::keep_point(StatePoint& out) {
  if (!running() || finished_ || keeping_ == nullptr || state_.frames == 0) {
    return false;
  }
  point_asked_ = &out;
  point_kept_ = false;
  hand_back();
  return point_kept_;
}

bool ProgramRunner::keep(const pc::Machine& machine, std::uint64_t frame, StatePoint& out) const {
  out.program_bytes = keeping_->state_bytes;
  if (!keeping_->keep(frame, std::span(out.program).first(out.program_bytes))) {
    return false;
  }
  machine.save(out.machine);
  // Gone on from, this poll is made again, and counted then.
  --out.machine.devices.moment.keyboard_polls;
  return true;
}

void ProgramRunner::run_frame(std::span<const InputEvent> events) {
  if (!running() || finished_) {
    return;
  }
  incoming_.assign(events.begin(), events.end());
  hand_back();
}

void ProgramRunner::stop() {
  if (!running()) {
    return;
  }
  stopping_ = true;
  while (!finished_) {
    hand_back();
  }
  thread_.join();
}

void ProgramRunner::hand_back() {
  to_program_.release();
  to_frontend_.acquire();
}

void ProgramRunner::program_thread() {
  // The run's machine, bound to this thread: the program's calls reach it.
  pc::BoundMachine machine(
      {.tick_count = state_.ticks, .mouse_installed = true, .clock = pc::ClockMode::virtual_time});
  machine.attach(this);
  try {
    if (resume_from_ != nullptr) {
      const StatePoint& point = *resume_from_;
      machine.restore(point.machine);
      polls_ = target_frames_ - 1;
      time_->poll_again();
      status_ = keeping_->resume(std::span(point.program).first(point.program_bytes), helpers_);
    } else {
      frame_boundary(machine, false);  // frame 0: the input given before the first frame
      status_ = program_();
    }
  } catch (const RunAbandoned&) {
    status_ = -1;
  }
  machine.attach(nullptr);
  finished_ = true;
  to_frontend_.release();
}

void ProgramRunner::keyboard_poll(pc::Machine& machine) {
  ++polls_;
  time_->frame_done(machine.clock());
  frame_boundary(machine, false);
}

// A program waiting for a key shows what it drew for another frame, as in
// the headless run, and the frontend gets its turn.
void ProgramRunner::wait_for_key(pc::Machine& machine) {
  ++polls_;
  time_->frame_done(machine.clock());
  frame_boundary(machine, true);
}

void ProgramRunner::retrace_poll(pc::Machine& machine) {
  host::MachineTime::status_read(machine.clock());
}

void ProgramRunner::frame_boundary(pc::Machine& machine, bool waiting_for_key) {
  if (stopping_) {
    if (++stop_polls_ > polls_before_abandoning) {
      throw RunAbandoned{};
    }
    if (waiting_for_key) {
      pc::answer_with_escape(machine);
    } else {
      machine.keyboard().receive(pc::scan::escape);  // held: sent again at every poll
    }
    return;
  }
  // Frame 0 is the moment before the program's first instruction.
  const std::uint64_t frame = polls_;
  state_.frames = frame;
  // A state saved at the end of frame N holds input up to frame N - 1; only
  // a run that ended after the input of its last frame has some stamped N,
  // and replaying it ends the program again.
  const bool recorded_here =
      replayed_ < state_.events.size() && state_.events[replayed_].frame == frame;
  if (frame < target_frames_ || recorded_here) {
    while (replayed_ < state_.events.size() && state_.events[replayed_].frame == frame) {
      apply(machine, state_.events[replayed_++]);
    }
    return;
  }
  present(machine);
  for (;;) {
    to_frontend_.release();
    to_program_.acquire();
    if (point_asked_ == nullptr) {
      break;
    }
    // Asked for the point: kept here, on the program's thread, inside its
    // poll, as the program's keeping wants it.
    point_kept_ = !waiting_for_key && keep(machine, frame, *point_asked_);
    point_asked_ = nullptr;
  }
  if (stopping_) {
    frame_boundary(machine, waiting_for_key);
    return;
  }
  for (InputEvent event : incoming_) {
    event.frame = frame;
    apply(machine, event);
    state_.events.push_back(event);
    ++replayed_;
  }
}

void ProgramRunner::present(pc::Machine& machine) {
  const bool text = host::shows_text(machine);
  // A blanked display shows black; so does any mode but these two.
  const bool shown = machine.attributes().display_enabled() &&
                     (text || machine.video_bios().mode() == pc::VideoMode::graphics_320x200);
  std::array<std::uint32_t, 256> palette{};
  if (shown) {
    const auto levels = machine.dac().levels();
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
      palette[entry] = std::uint32_t{host::widen_level(levels[entry * 3])} << 16 |
                       std::uint32_t{host::widen_level(levels[entry * 3 + 1])} << 8 |
                       host::widen_level(levels[entry * 3 + 2]);
    }
  }
  std::span<const std::uint8_t> pixels = machine.video_memory().first<host::screen_bytes>();
  frame_.width = host::screen_width;
  frame_.height = host::screen_height;
  if (text) {
    host::draw_text_screen(host::text_screen(machine), text_pixels_);
    pixels = text_pixels_;
    frame_.width = host::text_picture_width;
    frame_.height = host::text_picture_height;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    frame_.pixels[i] = palette[pixels[i]];
  }
}

}  // namespace libretro_core
