#include "host/desktop/window/window_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/desktop/files/screen_files.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/window/run_title.h"
#include "host/desktop/window/window_front_end.h"
#include "host/text_screen.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

constexpr std::uint64_t ns_per_second = 1'000'000'000;
// How long a wait for an event may last before the front end looks again.
constexpr int event_wait_ms = 100;
// How often a program that only waits for the display gets its events pumped.
constexpr std::uint64_t retrace_pump_ns = 10'000'000;
// How far (machine time) a program that waits for the display may run ahead
// of real time before it is held back.
constexpr std::uint64_t retrace_pace_ns = 2'000'000;
// How long a notice stays over the picture.
constexpr std::uint64_t notice_ns = 2 * ns_per_second;
// How often the title follows a recording's frame count.
constexpr std::uint64_t title_period_ns = 250'000'000;

// Set (to anything but "0") by the window tests: when --frames ends the run,
// the window keeps showing the last frame until it is closed, so that it can
// be captured.
constexpr const char* hold_variable = "MODE13_HOLD_LAST_FRAME";

bool hold_requested() {
  const char* value = std::getenv(hold_variable);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// The next event, or none within event_wait_ms. SDL's own wait
// (SDL_WaitEventTimeout) wakes itself by sending the window an event over a
// second connection to the X server, and does so even while the window is
// being destroyed: the server's answer, a BadWindow, then reaches Xlib only
// as SDL closes that connection, after it has put back Xlib's handler, which
// ends the process with status 1. Looking every few milliseconds costs
// nothing that shows and sends nothing.
bool wait_for_event(SDL_Event& event) {
  constexpr auto step = std::chrono::milliseconds(5);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(event_wait_ms);
  while (SDL_PollEvent(&event) != 1) {
    if (std::chrono::steady_clock::now() >= until) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}

void sleep_until_ns(std::uint64_t due_ns) {
  const std::chrono::steady_clock::time_point due{std::chrono::nanoseconds(due_ns)};
  std::this_thread::sleep_until(due);
}

}  // namespace

std::uint64_t steady_now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

WindowHost::WindowHost(const Options& options, std::span<FrameSink* const> sinks, RunStats* stats,
                       std::unique_ptr<SdlScreen> screen)
    : name_(options.name),
      software_(options.software),
      frames_(options.frames),
      ticks_(options.ticks.value_or(0)),
      input_log_(redrawing_log(options)),
      record_(options.record),
      hold_(hold_requested()),
      sinks_(sinks),
      stats_(stats),
      screen_(std::move(screen)),
      clock_fps_(options.fps.value_or(default_fps)),
      time_(clock_fps_),
      pacer_(options.fps ? 1 : ClockPacer::unpaced),
      presents_(screen_->refresh_ns()),
      run_outputs_(run_outputs(options)),
      recording_(run_outputs_, RecordingSettings{.every_frame = options.every_frame,
                                                 .ticks = ticks_,
                                                 .program = options.name,
                                                 .software = options.software,
                                                 .input_log = input_log_,
                                                 .format = options.record_format,
                                                 .fps = options.fps.value_or(default_fps),
                                                 .scale = options.video_scale,
                                                 .aspect = options.aspect}) {
  normal_slowdown_ = pacer_.slowdown();
  // --start-frame: run to it unshown, then show it (paused with --paused).
  if (options.start_frame.value_or(1) > 1) {
    travel_.start_at(*options.start_frame, options.paused, pacer_);
  } else {
    paused_ = options.paused;
  }
  screen_->pointer_moved(steady_now_ns());
  update_indicator();
  inspector_ = options.inspector;
  capture_dir_ = options.capture_dir;
  recording_.set_folder(capture_dir_);
  looks_ = options.looks;
  if (looks_ != nullptr) {
    looks_->shown = true;
    looks_->first = screen_->look();
  }
}

WindowHost::~WindowHost() {
  if (looks_ != nullptr) {
    looks_->last = screen_->look();
  }
}

PictureOrigin WindowHost::origin() const {
  return {.ticks = ticks_,
          .frames = polls_,
          .program = name_,
          .software = software_,
          .input_log = input_log_};
}

void WindowHost::notice(const std::string& text) {
  screen_->set_notice(text, steady_now_ns() + notice_ns);
  stale_ = true;
}

// The program's name, or what it is doing: paused at which frame, recording into
// which file and how far.
void WindowHost::update_title(bool now) {
  const std::uint64_t now_ns = steady_now_ns();
  if (!now && now_ns < title_due_ns_) {
    return;
  }
  title_due_ns_ = now_ns + title_period_ns;
  const Recorder* recorder = recording_.recorder();
  const std::string title = run_title({
      .name = name_,
      .paused = paused_,
      .frame = polls_,
      .fast_forward = speed_ == Speed::fast,
      .slow_motion = speed_ == Speed::slow,
      .record = record_,
      .record_frames = polls_,
      .recording = recorder != nullptr ? std::string_view(recorder->path()) : std::string_view(),
      .recording_frames = recorder != nullptr ? recorder->frames() : 0,
  });
  screen_->set_title(title);
}

void WindowHost::set_paused(bool paused) {
  paused_ = paused;
  step_ = false;
  notice(paused ? "paused - F10 steps, F5 resumes" : "running");
  update_title(true);
  update_indicator();
}

void WindowHost::set_speed(Speed speed) {
  speed_ = speed;
  constexpr std::uint32_t slow_motion = 4;
  switch (speed) {
    case Speed::normal:
      pacer_.set_slowdown(normal_slowdown_);
      notice("normal speed");
      break;
    case Speed::fast:
      pacer_.set_slowdown(ClockPacer::unpaced);
      notice("fast forward - F4 for normal speed");
      break;
    case Speed::slow:
      pacer_.set_slowdown(slow_motion);
      notice("slow motion, 1/4 - Shift+F4 for normal speed");
      break;
  }
  update_title(true);
  update_indicator();
}

void WindowHost::update_indicator() {
  std::string sign;
  const auto add = [&sign](const char* word) {
    sign += sign.empty() ? word : std::string(" ") + word;
  };
  if (recording_.recording() || !record_.empty()) {
    add("REC");
  }
  if (speed_ == Speed::fast) {
    add("FAST");
  } else if (speed_ == Speed::slow) {
    add("1/4");
  }
  if (paused_) {
    add("PAUSED");
  }
  screen_->set_indicator(sign);
  stale_ = true;
}

bool WindowHost::frames_done() const {
  return frames_ && polls_ >= *frames_;
}

bool WindowHost::escape_held() const {
  return quit_ || frames_done();
}

void WindowHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  ++polls_;
  time_.frame_done(machine.clock());
  if (seeking(machine)) {
    inspector_frame(machine, false);
    return;
  }
  if (stats_ != nullptr) {
    stats_->frame_done();
  }
  const std::uint64_t machine_ns = machine.clock().now_ns();
  quit_ = hand_frame(sinks_, machine, machine_ns) || quit_;
  inspector_frame(machine, true);
  if (screen_->panel_shown()) {
    refresh_panel(machine);
  }
  if (const std::string failed = recording_.frame_drawn(machine, machine_ns); !failed.empty()) {
    notice(failed);
    update_title(true);
    update_indicator();
  }
  if (recording_.recording() || !record_.empty()) {
    update_title(false);
  }
  pump(machine);
  if (paused_ && !escape_held()) {
    stay_paused(machine);
  }
  if (travel_.ending() || travel_.seeking()) {
    seeking(machine);  // F10's jumps: the program is ended, or runs on unshown
    return;
  }
  const bool ending = escape_held();
  if (ending) {
    machine.keyboard().receive(pc::scan::escape);  // held: sent again at every poll
  }
  keep_pace(machine);
  const std::uint64_t now_ns = steady_now_ns();
  screen_->update_pointer(now_ns);
  if (screen_->notice_lapsed(now_ns)) {
    stale_ = true;
  }
  // The last frame is always shown: it is what the program leaves on screen.
  if (presents_.due(now_ns) || ending || stale_) {
    present(machine);
  }
  if (ending && hold_ && !quit_) {
    hold_last_frame(machine);
  }
}

void WindowHost::keep_pace(pc::Machine& machine) {
  last_paced_ns_ = machine.clock().now_ns();
  sleep_until_ns(pacer_.due(last_paced_ns_, steady_now_ns()));
}

// The program stands still inside its keyboard poll, the machine clock
// with it, until Alt+Pause resumes it or F10 lets one more frame through.
void WindowHost::stay_paused(pc::Machine& machine) {
  present(machine);
  update_title(true);
  while (paused_ && !step_ && !escape_held()) {
    SDL_Event event;
    if (wait_for_event(event)) {
      handle(event, machine);
      pump(machine);
    }
    idle(machine);
  }
  step_ = false;
  pacer_.restart();
  update_title(true);
}

void WindowHost::idle(pc::Machine& machine) {
  notice_stop_signal();
  const std::uint64_t now_ns = steady_now_ns();
  screen_->update_pointer(now_ns);
  if (screen_->notice_lapsed(now_ns)) {
    stale_ = true;
  }
  if (stale_) {
    present(machine);
  }
}

void WindowHost::retrace_poll(pc::Machine& machine) {
  MachineTime::status_read(machine.clock());
  if (travel_.ending()) {
    return;
  }
  if (machine.clock().now_ns() - last_paced_ns_ >= retrace_pace_ns) {
    keep_pace(machine);
  }
  if (steady_now_ns() - last_pump_ns_ >= retrace_pump_ns) {
    pump(machine);
  }
}

void WindowHost::wait_for_key(pc::Machine& machine) {
  present(machine);  // what the program shows while it waits
  // The machine waits in real time (at the pace's rate); paused, its clock
  // stands still.
  std::uint64_t since_ns = steady_now_ns();
  const auto time_passes = [&] {
    const std::uint64_t now_ns = steady_now_ns();
    if (!paused_) {
      MachineTime::waited(machine.clock(), (now_ns - since_ns) / std::max(pacer_.slowdown(), 1U));
    }
    since_ns = now_ns;
  };
  if (travel_.ending()) {
    pc::answer_with_escape(machine);  // ended for the run again
    return;
  }
  if (travel_.seeking()) {
    travel_.land_here(polls_);  // the input ran out before the frame: shown here
    seeking(machine);
  }
  while (machine.bios_keyboard().count() == 0) {
    time_passes();
    if (escape_held()) {
      pc::answer_with_escape(machine);
      return;
    }
    SDL_Event event;
    if (wait_for_event(event)) {
      handle(event, machine);
      pump(machine);
    }
    idle(machine);
  }
  time_passes();
}

void WindowHost::present(pc::Machine& machine) {
  stale_ = false;
  if (!machine.attributes().display_enabled()) {
    screen_->show_blank();
    return;
  }
  if (shows_text(machine)) {
    text_picture_.resize(text_picture_bytes);
    draw_text_screen(text_screen(machine),
                     std::span<std::uint8_t, text_picture_bytes>(text_picture_));
    screen_->show_text(text_picture_, machine.dac().levels());
    return;
  }
  screen_->show(machine.video_memory().first(screen_bytes), machine.dac().levels());
}

void WindowHost::hold_last_frame(pc::Machine& machine) {
  say(name_, "holding the last frame; close the window to end");
  while (!quit_) {
    SDL_Event event;
    if (wait_for_event(event)) {
      handle(event, machine);
    }
    idle(machine);
  }
}

Result<std::unique_ptr<pc::Host>> open_window(const Options& options,
                                              std::span<FrameSink* const> sinks, RunStats* stats) {
  auto screen = std::make_unique<SdlScreen>();
  const ScreenSettings settings{.name = options.name,
                                .scale = static_cast<int>(options.scale),
                                .any_scale = options.any_scale,
                                .aspect = options.aspect,
                                .fullscreen = options.fullscreen,
                                .scanlines = options.scanlines};
  std::string error;
  if (!screen->open(settings, error)) {
    return Failure{error};
  }
  return std::unique_ptr<pc::Host>(
      std::make_unique<WindowHost>(options, sinks, stats, std::move(screen)));
}

}  // namespace host
