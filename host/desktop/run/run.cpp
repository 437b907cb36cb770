#include "host/desktop/run/run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/desktop/files/input_log_file.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/recorder.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/files/stage_files.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/process/stop_signals.h"
#include "host/desktop/run/progress_bar.h"
#include "host/desktop/run/replay_options.h"
#include "host/desktop/run/stage_capture.h"
#include "host/desktop/run/threads.h"
#include "host/desktop/terminal/terminal_host.h"
#include "host/desktop/video/open_recorder.h"
#include "host/desktop/window/window_host.h"
#include "host/headless_host.h"
#include "host/input_replay.h"
#include "host/run_stats.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"

namespace host {

namespace {

// The program's name, for its messages.
std::string program_name = "mode13";

void say(const std::string& line) {
  host::say(program_name, line);
}

// A failure that a stop signal caused (EINTR) is not a failure of its own:
// the signal is what the run reports.
void say_unless_stopped(const std::string& error) {
  if (stop_signal() == 0) {
    say(error);
  }
}

// Said once when the window opens: a user who never reads --help still
// learns the keys.
constexpr const char* window_keys =
    "F12 screenshot, F9 record, F5 pause, F4 fast, F11 fullscreen, Esc quit (more: --help)";

// The output files, opened (as temporaries) before the run so that a bad
// path fails at once rather than after the run.
struct Outputs {
  std::unique_ptr<OutputFile> screenshot;
  std::unique_ptr<OutputFile> dump;
  std::unique_ptr<OutputFile> input_log;
  std::unique_ptr<Recorder> recording;

  bool open(const Options& options, std::uint32_t ticks) {
    if (!open_one(options.screenshot, screenshot) || !open_one(options.dump, dump) ||
        !open_one(options.record_input, input_log)) {
      return false;
    }
    if (!options.record.empty()) {
      // With several threads, the images are compressed on all but one of
      // them, and on the program's thread whenever it would wait for them:
      // with two cores, one coder beside it, not two competing with it.
      const unsigned threads = run_threads(options);
      // The format is the file name's: .gif unless it names another.
      recording = open_recorder(
          options.record,
          RecordingSettings{.every_frame = options.every_frame,
                            .ticks = ticks,
                            .program = options.name,
                            .software = options.software,
                            .input_log = redrawing_log(options),
                            .threads = threads > 1 ? threads - 1 : 0,
                            .format = format_of_path(options.record).value_or(RecordingFormat::gif),
                            .fps = options.fps.value_or(default_fps),
                            .scale = options.video_scale,
                            .aspect = options.aspect});
      if (!recording->ok()) {
        say_unless_stopped(recording->error());
        return false;
      }
    }
    return true;
  }

  static bool open_one(const std::string& path, std::unique_ptr<OutputFile>& file) {
    if (path.empty()) {
      return true;
    }
    file = std::make_unique<OutputFile>(path);
    if (!file->ok()) {
      say_unless_stopped(file->error());
      return false;
    }
    return true;
  }
};

// What finishing the files came to. A stop signal that comes meanwhile
// (a fifo's reader may keep a write waiting) drops the files not yet
// finished; a write it broke off is not a failure of its own.
struct Finishing {
  bool ok = true;
  int written = 0;

  void report(bool finished, const std::string& error) {
    if (finished) {
      ++written;
    } else {
      ok = false;
      say_unless_stopped(error);
    }
  }
};

template <typename Save>
void finish(std::unique_ptr<OutputFile>& file, Save save, Finishing& finishing) {
  if (file && stop_signal() == 0) {
    finishing.report(save(*file), file->error());
  }
  file.reset();
}

Finishing finish_files(Outputs& outputs, pc::Machine& machine, const PictureOrigin& origin,
                       const InputLog& input) {
  Finishing finishing;
  finish(
      outputs.input_log, [&](OutputFile& file) { return save_input_log(file, input); }, finishing);
  if (outputs.recording && stop_signal() == 0) {
    finishing.report(outputs.recording->finish(), outputs.recording->error());
  }
  outputs.recording.reset();
  const ScreenImage image = screen_image(machine);
  finish(
      outputs.screenshot, [&](OutputFile& file) { return save_png(file, image, origin); },
      finishing);
  finish(
      outputs.dump, [&](OutputFile& file) { return save_dump(file, image); }, finishing);
  return finishing;
}

int stopped_by_signal(std::uint64_t frames, int written) {
  const int signal = stop_signal();
  say(std::string("stopped by ") + signal_name(signal) + " after " + std::to_string(frames) +
      (frames == 1 ? " frame" : " frames") +
      (written == 0 ? "; no file written" : "; the files not finished were removed"));
  return signal_exit_status(signal);
}

bool stop_requested() {
  return stop_signal() != 0;
}

// A shell sees only the low 8 bits of an exit status, so 256 would look like
// success: a status outside 0..255 is a failure of its own.
int status_in_a_byte(int status) {
  if (status >= 0 && status <= 255) {
    return status;
  }
  say("the program ended with status " + std::to_string(status) + ", outside 0..255");
  return exit_failure;
}

}  // namespace

int run(const Options& given, int (*program)(), const std::optional<ProgramFailure>& failure,
        StageInspector* inspector) {
  program_name = given.name;
  // The tick count is fixed before anything else, so that every part of the
  // run (the window's files, the recording, --stats) names the same one.
  Options options = given;
  // A replay's log is read before anything else is done: a log that cannot
  // be used is a bad command line, and nothing is written.
  InputLog replayed;
  if (!options.replay.empty()) {
    const std::optional<std::string> fault = read_replay(options, replayed);
    if (fault) {
      say(*fault);
      return exit_usage;
    }
  }
  options.ticks = options.ticks.value_or(ticks_since_midnight());
  const std::uint32_t ticks = *options.ticks;
  if (!ensure_standard_descriptors()) {
    return exit_failure;  // with nowhere to say so
  }
  const StopSignals stop_signals(options.headless ? StopSignals::Calls::interrupted
                                                  : StopSignals::Calls::restarted);
  Outputs outputs;
  if (!outputs.open(options, ticks)) {
    // A signal ends the wait for a fifo's reader: that is the cause.
    return stop_signal() != 0 ? stopped_by_signal(0, 0) : exit_failure;
  }
  RunStats stats;
  std::vector<FrameSink*> sinks;
  if (outputs.recording) {
    sinks.push_back(outputs.recording.get());
  }
  // The inspector sees every frame: --stages shows the last, the window's
  // panel the one on screen.
  std::unique_ptr<StageFiles> stage_files;
  std::unique_ptr<StageCapture> stage_capture;
  if (!options.stages.empty() && inspector != nullptr) {
    stage_files = std::make_unique<StageFiles>();
    if (!stage_files->open(options.stages, *inspector)) {
      say_unless_stopped(stage_files->error());
      return stop_signal() != 0 ? stopped_by_signal(0, 0) : exit_failure;
    }
  }
  if (inspector != nullptr && (stage_files || (!options.headless && !options.terminal))) {
    inspector->start(ticks);
    using Capture = StageCapture::Capture;
    const Capture capture = !stage_files       ? Capture::none
                            : options.headless ? Capture::at_frame
                                               : Capture::every_frame;
    stage_capture = std::make_unique<StageCapture>(
        *inspector, capture, options.frames.value_or(default_headless_frames));
    sinks.push_back(stage_capture.get());
    options.inspector = inspector;
  }
  std::unique_ptr<ProgressBar> progress;
  std::unique_ptr<pc::Host> front_end;
  TerminalHost* terminal = nullptr;
  if (options.headless) {
    // A replay runs as long as its run went, unless told otherwise.
    const std::uint32_t frames = options.frames.value_or(
        options.replay.empty() ? default_headless_frames : std::max(replayed.frames, 1U));
    if (outputs.recording) {
      progress = std::make_unique<ProgressBar>(frames, ::isatty(STDERR_FILENO) == 1);
      sinks.push_back(progress.get());
    }
    // Unpaced; the emulated clock still moves one frame of --fps a poll.
    auto headless =
        std::make_unique<HeadlessHost>(frames, options.fps.value_or(default_fps), sinks, &stats);
    headless->set_stop_requested(stop_requested);
    front_end = std::move(headless);
  } else if (options.terminal) {
    std::string error;
    auto terminal_host = open_terminal(options, sinks, &stats, error);
    if (!terminal_host) {
      say(error);
      return exit_failure;
    }
    terminal = terminal_host.get();
    front_end = std::move(terminal_host);
  } else {
    std::string error;
    front_end = open_window(options, sinks, &stats, error);
    if (!front_end) {
      say(error);
      return exit_failure;
    }
    say(window_keys);
    say("ticks " + std::to_string(ticks) + " (" + program_name + " --ticks " +
        std::to_string(ticks) + " runs this again)");
  }

  // Booted only now that the front end is ready. The machine's clock is
  // its own in every front end (host/machine_time.h); the window and the
  // terminal only keep it in step with real time. So a run's moments and
  // its input alone decide what the program sees, and its input log
  // repeats it anywhere.
  pc::BoundMachine machine({.tick_count = ticks, .mouse_installed = true});
  InputRecorder recorder(machine);
  if (!options.record_input.empty()) {
    machine.set_input_tap(&recorder);
  }
  ReplayHost replay(*front_end, replayed.events);
  pc::Host& fed = options.replay.empty() ? *front_end : replay;
  RecordingHost recording(fed, recorder);
  machine.set_live_input(replayed.events.empty());
  machine.attach(options.record_input.empty() ? &fed : &recording);
  stats.start();
  const int status = program();
  machine.attach(nullptr);
  machine.set_input_tap(nullptr);
  machine.set_live_input(true);
  const InputLog input{.program = options.name,
                       .version = options.software,
                       .ticks = ticks,
                       .fps = options.fps.value_or(default_fps),
                       .frames = static_cast<std::uint32_t>(machine.moment().keyboard_polls),
                       .events = recorder.events()};
  // The terminal is itself again before anything is said on it.
  const bool shown = terminal == nullptr || terminal->close(options.stats);
  if (progress) {
    progress->finish();
  }
  if (options.headless && stop_signal() != 0) {
    return stopped_by_signal(stats.frames(), 0);
  }
  // In the window (and the terminal) a stop signal was a close, and the files are finished;
  // only one that comes while they are drops them.
  forget_stop_signal();
  if (failure && status == failure->status) {
    say(failure->message);
    return exit_failure;
  }
  bool ok = true;
  if (outputs.recording && outputs.recording->failed()) {
    // The run was cut short by it: the other files would not hold the
    // frame asked for, so none is written.
    say(outputs.recording->error());
    ok = false;
  } else {
    const Finishing finishing = finish_files(outputs, machine,
                                             {.ticks = ticks,
                                              .frames = stats.frames(),
                                              .program = options.name,
                                              .software = options.software,
                                              .input_log = redrawing_log(options)},
                                             input);
    if (stop_signal() != 0) {
      return stopped_by_signal(stats.frames(), finishing.written);
    }
    ok = finishing.ok;
    if (ok && stage_files) {
      ok = stage_files->finish(*inspector);
      if (!ok) {
        say_unless_stopped(stage_files->error());
      }
    }
  }
  if (options.stats) {
    say(stats.summary(ticks));
  }
  return ok && shown ? status_in_a_byte(status) : exit_failure;
}

}  // namespace host
