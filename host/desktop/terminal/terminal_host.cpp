#include "host/desktop/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "host/desktop/process/messages.h"
#include "host/desktop/process/stop_signals.h"
#include "host/desktop/window/run_title.h"
#include "host/screen_image.h"
#include "host/text_screen.h"
#include "pc/scan_codes.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

// How long a wait for a key or a held last frame sleeps before it looks
// again at signals and the terminal's size.
constexpr std::uint64_t idle_wait_ns = 20'000'000;
// How often a program that only waits for the display gets its keys read.
constexpr std::uint64_t retrace_events_ns = 10'000'000;
// How far (machine time) a program that waits for the display may run ahead
// of real time before it is held back.
constexpr std::uint64_t retrace_pace_ns = 2'000'000;

// Set (to anything but "0") by tests: when --frames ends the run, the last
// frame stays on screen until a key is typed.
constexpr const char* hold_variable = "MODE13_HOLD_LAST_FRAME";

// What the terminal shows while the PC shows nothing (text mode, display
// blanked): black.
constexpr std::array<std::uint8_t, screen_pixels> blank_pixels{};
constexpr std::array<std::uint8_t, dac_bytes> blank_dac{};

bool hold_requested() {
  const char* value = std::getenv(hold_variable);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::uint64_t now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

bool claims_24_bit_colour() {
  const char* value = std::getenv("COLORTERM");
  return value != nullptr &&
         (std::string_view(value) == "truecolor" || std::string_view(value) == "24bit");
}

}  // namespace

TerminalHost::TerminalHost(const Options& options, std::span<FrameSink* const> sinks,
                           RunStats* stats, std::unique_ptr<TerminalSession> session,
                           TerminalColours colours)
    : name_(options.name),
      frames_(options.frames),
      hold_(hold_requested()),
      sinks_(sinks),
      stats_(stats),
      session_(std::move(session)),
      clock_fps_(options.fps.value_or(default_fps)),
      time_(clock_fps_),
      pacer_(options.fps ? 1 : ClockPacer::unpaced),
      ticks_(options.ticks.value_or(0)),
      software_(options.software),
      record_(options.record),
      input_log_(redrawing_log(options)),
      run_outputs_(run_outputs(options)),
      recording_(run_outputs_, RecordingSettings{.every_frame = options.every_frame,
                                                 .ticks = ticks_,
                                                 .program = options.name,
                                                 .software = options.software,
                                                 .input_log = input_log_,
                                                 .format = options.record_format,
                                                 .fps = options.fps.value_or(default_fps),
                                                 .scale = options.video_scale,
                                                 .aspect = options.aspect}),
      tell_now_(::isatty(STDERR_FILENO) != 1),
      presenter_(
          std::make_unique<TerminalPresenter>(colours, options.name, options.terminal_half)) {
  normal_slowdown_ = pacer_.slowdown();
  recording_.set_speaking(tell_now_);
  // --start-frame: run to it unshown, then show it (paused with --paused).
  if (options.start_frame.value_or(1) > 1) {
    travel_.start_at(*options.start_frame, options.paused, pacer_);
  } else {
    paused_ = options.paused;
  }
  capture_dir_ = options.capture_dir;
  recording_.set_folder(capture_dir_);
}

TerminalHost::~TerminalHost() {
  close(false);
}

void TerminalHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  ++polls_;
  time_.frame_done(machine.clock());
  if (seeking(machine)) {
    return;
  }
  if (stats_ != nullptr) {
    stats_->frame_done();
  }
  const std::uint64_t machine_ns = machine.clock().now_ns();
  last_paced_ns_ = machine_ns;
  // A recording that cannot be written ends the run, as in the other front
  // ends.
  quit_ = hand_frame(sinks_, machine, machine_ns) || quit_;
  if (const std::string failed = recording_.frame_drawn(machine, machine_ns); !failed.empty()) {
    tell(failed);
  }
  take_events(machine, polls_);
  if (paused_ && !quit_ && !frames_done()) {
    stay_paused(machine);
  }
  if (travel_.ending() || travel_.seeking()) {
    seeking(machine);  // the F10 keys' jumps: the program is ended, or runs on unshown
    return;
  }
  wait_until_ns(pacer_.due(machine_ns, now_ns()), machine);
  if (frames_done() && !quit_ && !last_frame_shown_) {
    // The last frame is always shown: it is what the program leaves.
    present(machine);
    presenter_->flush();
    last_frame_shown_ = true;
    if (hold_) {
      hold_last_frame(machine);
    }
  } else if (!quit_) {
    present(machine);
  }
  if (quit_ || frames_done()) {
    machine.keyboard().receive(pc::scan::escape);  // held: sent again at every poll
  }
}

void TerminalHost::retrace_poll(pc::Machine& machine) {
  MachineTime::status_read(machine.clock());
  if (travel_.ending()) {
    return;
  }
  if (machine.clock().now_ns() - last_paced_ns_ >= retrace_pace_ns) {
    last_paced_ns_ = machine.clock().now_ns();
    wait_until_ns(pacer_.due(last_paced_ns_, now_ns()), machine);
  }
  // A program that only waits for the display still gets its keys, and
  // Ctrl+C.
  if (now_ns() - last_events_ns_ >= retrace_events_ns) {
    take_events(machine, polls_ + 1);
    if (quit_) {
      machine.keyboard().receive(pc::scan::escape);
    }
  }
}

void TerminalHost::wait_for_key(pc::Machine& machine) {
  if (travel_.ending()) {
    pc::answer_with_escape(machine);  // ended for the run again
    return;
  }
  if (travel_.seeking()) {
    travel_.land_here(polls_);  // the input ran out before the frame: shown here
    seeking(machine);
  }
  present(machine);  // what the program shows while it waits
  // The machine waits in real time (at the pace's rate).
  std::uint64_t since_ns = now_ns();
  const auto time_passes = [&] {
    const std::uint64_t now = now_ns();
    MachineTime::waited(machine.clock(), (now - since_ns) / std::max(pacer_.slowdown(), 1U));
    since_ns = now;
  };
  while (machine.bios_keyboard().count() == 0) {
    time_passes();
    if (quit_ || frames_done()) {
      pc::answer_with_escape(machine);
      return;
    }
    session_->wait_for_input(decoder_.pending() ? TerminalKeyDecoder::escape_wait_ns
                                                : idle_wait_ns);
    take_events(machine, polls_ + 1);
    present(machine);
  }
  time_passes();
}

void TerminalHost::take_events(pc::Machine& machine, std::uint64_t seen_in_poll) {
  if (TerminalSession::stop_requested() || presenter_->shown().error != 0) {
    quit_ = true;
  }
  std::array<std::uint8_t, TerminalKeyDecoder::most_bytes> bytes{};
  const std::uint64_t now = now_ns();
  last_events_ns_ = now;
  bool front_end = false;  // a key of the front end's: the title may say more
  const auto take = [&](const TerminalKey& key) {
    if (front_end_key(key, machine)) {
      front_end = true;
    } else if (TimeTravel::input_reaches(machine, paused_)) {  // a replay feeds the machine
      held_.press(key, now, seen_in_poll, machine.keyboard());
    }
  };
  std::size_t count = 0;
  do {
    count = session_->read_input(bytes);
    for (const TerminalKey& key : decoder_.feed(std::span(bytes).first(count), now)) {
      if (key.quit) {
        quit_ = true;
      } else {
        take(key);
      }
    }
  } while (count == bytes.size());
  for (const TerminalKey& key : decoder_.expire(now)) {
    take(key);
  }
  if (front_end) {
    update_title(true);
  }
  held_.expire(now, polls_, machine.keyboard());
}

bool TerminalHost::front_end_key(const TerminalKey& key, pc::Machine& machine) {
  if (paused_ && key.key == PcKey::escape) {
    quit_ = true;  // paused, the program could not see it: the run ends
    return true;
  }
  if (key.key == PcKey::f10 && !key.alt && (key.shift || key.ctrl)) {
    go_to_frame(TimeTravel::frame_asked(polls_, key.shift, key.ctrl), machine);
    return true;
  }
  if (key.ctrl || key.alt) {
    return false;
  }
  constexpr std::uint32_t slow_motion = 4;
  switch (key.key) {
    case PcKey::f5:
      paused_ = !paused_;
      step_ = false;
      pacer_.restart();
      return true;
    case PcKey::f10:
      if (paused_) {
        step_ = true;
      } else {
        paused_ = true;
      }
      return true;
    case PcKey::f4: {
      const std::uint32_t speed = key.shift ? slow_motion : ClockPacer::unpaced;
      pacer_.set_slowdown(pacer_.slowdown() == speed ? normal_slowdown_ : speed);
      return true;
    }
    case PcKey::f12:
      tell(save_screenshot(machine,
                           {.ticks = ticks_,
                            .frames = polls_,
                            .program = name_,
                            .software = software_,
                            .input_log = input_log_},
                           run_outputs_, tell_now_, capture_dir_));
      return true;
    case PcKey::f9: tell(recording_.toggle(polls_ + 1)); return true;
    default: return false;
  }
}

void TerminalHost::go_to_frame(std::uint64_t frame, pc::Machine& machine) {
  switch (
      travel_.go_to(frame, polls_, recording_.recording() || !record_.empty(), machine, pacer_)) {
    case TimeTravel::Asked::here: tell("frame " + std::to_string(polls_) + " is the first"); return;
    case TimeTravel::Asked::recording: tell(TimeTravel::cannot_go_back(!record_.empty())); return;
    case TimeTravel::Asked::on_the_way: step_ = true; return;  // out of the pause, to get there
  }
}

bool TerminalHost::seeking(pc::Machine& machine) {
  switch (travel_.at_poll(polls_, quit_ || frames_done(), machine, pacer_)) {
    case TimeTravel::Poll::shown: return false;
    case TimeTravel::Poll::unshown:
      if (travel_.seeking() && travel_.events_due(polls_)) {
        take_events(machine, polls_);  // Ctrl+C and the signals end the way there
      }
      return true;
    case TimeTravel::Poll::arrived: break;
  }
  paused_ = travel_.paused_on_arrival();
  step_ = false;
  title_due_ns_ = 0;  // the frame it went to, in the title with the picture
  return false;       // this poll goes on as any other: shown, and paused
}

void TerminalHost::rerun() {
  travel_.rerun();
  polls_ = 0;
  time_ = MachineTime(clock_fps_);
  paused_ = false;
  held_ = HeldKey{};  // the new machine's keyboard has nothing down
  last_frame_shown_ = false;
}

// From a kept point: its frame's poll comes again first, as no new frame.
bool TerminalHost::rerun_from(std::uint64_t frame) {
  travel_.rerun_from(frame);
  polls_ = frame - 1;
  time_ = MachineTime(clock_fps_);
  time_.poll_again();
  paused_ = false;
  held_ = HeldKey{};
  last_frame_shown_ = false;
  return true;
}

// The program stands still inside its keyboard poll, the machine clock with
// it, until F5 resumes it or F10 lets one more frame through.
void TerminalHost::stay_paused(pc::Machine& machine) {
  standing_still_ = true;
  update_title(true);  // the frame it stands at, a step's too
  present(machine);
  while (paused_ && !step_ && !quit_) {
    session_->wait_for_input(decoder_.pending() ? TerminalKeyDecoder::escape_wait_ns
                                                : idle_wait_ns);
    take_events(machine, polls_);
    present(machine);  // nothing new, unless the terminal changed its size
  }
  standing_still_ = false;
  if (!paused_) {
    update_title(true);  // a step stays paused: its frame's title comes with it
  }
  step_ = false;
  pacer_.restart();
}

void TerminalHost::tell(const std::string& line) {
  if (!line.empty() && !tell_now_) {
    told_.push_back(line);
  }
}

void TerminalHost::wait_until_ns(std::uint64_t due_ns, pc::Machine& machine) {
  for (std::uint64_t now = now_ns(); now < due_ns; now = now_ns()) {
    session_->wait_for_input(due_ns - now);
    take_events(machine, polls_);
  }
}

void TerminalHost::present(pc::Machine& machine) {
  update_title(false);
  const bool enabled = machine.attributes().display_enabled();
  if (enabled && shows_text(machine)) {
    presenter_->show_text(text_screen(machine), machine.dac().levels());
    return;
  }
  const bool showing = machine.video_bios().mode() == pc::VideoMode::graphics_320x200 && enabled;
  if (showing) {
    presenter_->show(machine.video_memory().first<screen_pixels>(), machine.dac().levels());
  } else {
    presenter_->show(blank_pixels, blank_dac);
  }
}

void TerminalHost::update_title(bool now) {
  constexpr std::uint64_t title_period_ns = 250'000'000;
  const std::uint64_t now_at = now_ns();
  if (!now && now_at < title_due_ns_) {
    return;
  }
  title_due_ns_ = now_at + title_period_ns;
  const std::uint32_t slowdown = pacer_.slowdown();
  const bool normal = slowdown == normal_slowdown_;
  const Recorder* recorder = recording_.recorder();
  presenter_->set_title(run_title({
      .name = name_,
      .paused = standing_still_,
      .frame = polls_,
      .fast_forward = !normal && slowdown == ClockPacer::unpaced,
      .slow_motion = !normal && slowdown != ClockPacer::unpaced,
      .record = record_,
      .record_frames = polls_,
      .recording = recorder != nullptr ? std::string_view(recorder->path()) : std::string_view(),
      .recording_frames = recorder != nullptr ? recorder->frames() : 0,
  }));
}

void TerminalHost::hold_last_frame(pc::Machine& machine) {
  if (::isatty(STDERR_FILENO) != 1) {  // on the terminal, it would spoil the picture
    say(name_, "holding the last frame; press a key to end");
  }
  std::array<std::uint8_t, TerminalKeyDecoder::most_bytes> bytes{};
  for (;;) {
    session_->wait_for_input(decoder_.pending() ? TerminalKeyDecoder::escape_wait_ns
                                                : idle_wait_ns);
    const std::uint64_t now = now_ns();
    const std::size_t count = session_->read_input(bytes);
    const bool typed =
        !decoder_.feed(std::span(bytes).first(count), now).empty() || !decoder_.expire(now).empty();
    if (typed || TerminalSession::stop_requested() || presenter_->shown().error != 0) {
      return;
    }
    present(machine);  // nothing new, unless the terminal changed its size
  }
}

bool TerminalHost::close(bool stats) {
  if (!presenter_) {
    return true;
  }
  presenter_->finish();
  const TerminalPresenter::Shown shown = presenter_->shown();
  presenter_.reset();
  session_->restore();
  told_.push_back(recording_.stop());
  if (!tell_now_) {
    for (const std::string& line : told_) {
      if (!line.empty()) {
        say(name_, line);
      }
    }
  }
  told_.clear();
  if (shown.error != 0) {
    say(name_, std::string("cannot write to the terminal: ") + std::strerror(shown.error));
  }
  if (stats) {
    const double seconds = static_cast<double>(shown.last_ns - shown.first_ns) / 1e9;
    const double rate = seconds > 0 ? static_cast<double>(shown.frames - 1) / seconds : 0.0;
    const double bytes = shown.frames > 0
                             ? static_cast<double>(shown.bytes) / static_cast<double>(shown.frames)
                             : 0.0;
    char line[160];
    std::snprintf(line, sizeof line,
                  "terminal: %llu frames shown at %d x %d cells, %.1f frames/s, %.0f bytes a frame",
                  static_cast<unsigned long long>(shown.frames), shown.layout.columns,
                  shown.layout.rows, rate, bytes);
    say(name_, line);
  }
  return shown.error == 0;
}

namespace {

// How long the note on the colours stays in sight before the picture's
// screen covers it.
constexpr std::chrono::milliseconds note_in_sight{2000};

// A note said on stderr is covered at once by the picture's screen when
// stderr is that terminal, and seen only after the run: so the picture
// waits a moment, unless a stop signal comes meanwhile.
void let_the_note_be_read() {
  if (::isatty(STDERR_FILENO) != 1) {
    return;  // a file or a pipe keeps it
  }
  const auto until = std::chrono::steady_clock::now() + note_in_sight;
  while (stop_signal() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

Result<std::unique_ptr<TerminalHost>> open_terminal(const Options& options,
                                                    std::span<FrameSink* const> sinks,
                                                    RunStats* stats) {
  if (::isatty(STDOUT_FILENO) != 1) {
    return Failure{"--terminal needs a terminal on standard output, not a pipe or a file"};
  }
  TerminalColours colours = TerminalColours::exact;
  if (options.terminal_256) {
    colours = TerminalColours::xterm_256;
  } else if (!options.terminal_exact && !claims_24_bit_colour()) {
    say(options.name,
        "the terminal does not claim 24-bit colour (COLORTERM is not truecolor or 24bit): "
        "showing xterm's 256 colours (--terminal=exact sends them all)");
    colours = TerminalColours::xterm_256;
    let_the_note_be_read();
  }
  std::string error;
  auto session = TerminalSession::open(error);
  if (!session) {
    return Failure{error};
  }
  return std::make_unique<TerminalHost>(options, sinks, stats, std::move(session), colours);
}

}  // namespace host
