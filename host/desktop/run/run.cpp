#include "host/desktop/run/run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/files/input_log_file.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/recorder.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/files/stage_files.h"
#include "host/desktop/files/temporaries.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/process/stop_signals.h"
#include "host/desktop/run/ending.h"
#include "host/desktop/run/frame_shots.h"
#include "host/desktop/run/progress_bar.h"
#include "host/desktop/run/replay_options.h"
#include "host/desktop/run/stage_capture.h"
#include "host/desktop/run/threads.h"
#include "host/desktop/terminal/terminal_host.h"
#include "host/desktop/terminal/terminal_session.h"
#include "host/desktop/video/open_recorder.h"
#include "host/desktop/window/window_host.h"
#include "host/headless_host.h"
#include "host/input_replay.h"
#include "host/run_passes.h"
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

// Said once when the window opens: a user who never reads --help still
// learns the keys.
constexpr const char* window_keys =
    "F12 screenshot, F9 record, F5 pause, F4 fast, F11 fullscreen, Esc quit (more: --help)";

std::size_t at(Output output) {
  return static_cast<std::size_t>(output);
}

// A failure that a stop signal caused (EINTR) is not a failure of its own:
// the signal is what the run reports.
void note_failure(RunEnd& end, const std::string& error) {
  end.failures.push_back({.line = error, .while_stopping = stop_signal() != 0});
}

// The output files, opened (as temporaries) before the run so that a bad
// path fails at once rather than after the run.
struct Outputs {
  std::unique_ptr<OutputFile> screenshot;
  std::unique_ptr<OutputFile> dump;
  std::unique_ptr<OutputFile> input_log;
  std::unique_ptr<Recorder> recording;
  std::unique_ptr<FrameShots> frame_shots;

  bool open(const Options& options, std::uint32_t ticks, RunEnd& end) {
    if (!open_one(options.screenshot, screenshot, end) || !open_one(options.dump, dump, end) ||
        !open_one(options.record_input, input_log, end)) {
      return false;
    }
    if (!options.frame_shots.empty()) {
      frame_shots = std::make_unique<FrameShots>(
          options.frame_shots, PictureOrigin{.ticks = ticks,
                                             .frames = 0,
                                             .program = options.name,
                                             .software = options.software,
                                             .input_log = redrawing_log(options)});
      if (!frame_shots->open()) {
        note_failure(end, frame_shots->error());
        return false;
      }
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
      if (const Status opened = recording->status(); !opened) {
        note_failure(end, opened.error());
        return false;
      }
    }
    return true;
  }

  static bool open_one(const std::string& path, std::unique_ptr<OutputFile>& file, RunEnd& end) {
    if (path.empty()) {
      return true;
    }
    file = std::make_unique<OutputFile>(path);
    if (!file->ok()) {
      note_failure(end, file->error());
      return false;
    }
    return true;
  }
};

// Finishes one output with `finish_it` (true when done, else the cause in
// its argument), unless a stop signal came meanwhile (a fifo's reader may
// keep a write waiting): then it and those after it are dropped.
template <typename Finish>
void finish(Output output, bool opened, Finish finish_it, RunEnd& end) {
  if (!opened || stop_signal() != 0) {
    return;
  }
  std::string error;
  if (finish_it(error)) {
    end.written[at(output)] = true;
  } else {
    note_failure(end, error);
  }
}

// An output file's finishing: `write` it, then its error if that failed.
template <typename Write>
auto saving(std::unique_ptr<OutputFile>& file, Write write) {
  return [&file, write](std::string& error) {
    const bool done = static_cast<bool>(write(*file));  // a bool or a Status
    error = file->error();
    file.reset();
    return done;
  };
}

void finish_files(Outputs& outputs, pc::Machine& machine, const PictureOrigin& origin,
                  const InputLog& input, RunEnd& end) {
  finish(Output::input_log, outputs.input_log != nullptr,
         saving(outputs.input_log, [&](OutputFile& file) { return save_input_log(file, input); }),
         end);
  outputs.input_log.reset();
  finish(
      Output::recording, outputs.recording != nullptr,
      [&](std::string& error) {
        const Status done = outputs.recording->finish();
        error = done.error();
        return done.ok();
      },
      end);
  outputs.recording.reset();
  finish(
      Output::frame_shots, outputs.frame_shots != nullptr,
      [&](std::string& error) { return outputs.frame_shots->finish(origin.frames, error); }, end);
  outputs.frame_shots.reset();
  const ScreenImage image = screen_image(machine);
  finish(
      Output::screenshot, outputs.screenshot != nullptr,
      saving(outputs.screenshot, [&](OutputFile& file) { return save_png(file, image, origin); }),
      end);
  outputs.screenshot.reset();
  finish(Output::dump, outputs.dump != nullptr,
         saving(outputs.dump, [&](OutputFile& file) { return save_dump(file, image); }), end);
  outputs.dump.reset();
}

bool stop_requested() {
  return stop_signal() != 0;
}

// A stop that a program waiting only for the display would never see ends
// it at its wait: thrown through the program, caught by the run.
struct StoppedWaiting {};

[[noreturn]] void stop_waiting() {
  throw StoppedWaiting{};
}

// Everything the run does, up to the point where it ends, and what happened.
// The stop signals' handling stays in `stop_signals` until the ending has
// been said (a stderr nobody reads must not end the process).
// A program that calls exit() (or quick_exit()) leaves through here: its
// temporaries are removed and the terminal given back, as at any other end.
extern "C" void clean_up_now() {
  TerminalSession::give_back_now();
  remove_temporaries();
}

bool clean_up_at_exit() {
  return std::atexit(clean_up_now) == 0 && std::at_quick_exit(clean_up_now) == 0;
}

RunEnd run_to_its_end(Options& options, int (*program)(), const Keeping* keeping,
                      const std::optional<ProgramFailure>& failure, StageInspector* inspector,
                      std::optional<StopSignals>& stop_signals) {
  using How = RunEnd::How;
  RunEnd end;
  end.asked[at(Output::input_log)] = !options.record_input.empty();
  end.asked[at(Output::recording)] = !options.record.empty();
  end.asked[at(Output::screenshot)] = !options.screenshot.empty();
  end.asked[at(Output::frame_shots)] = !options.frame_shots.empty();
  end.asked[at(Output::dump)] = !options.dump.empty();
  end.asked[at(Output::stages)] = !options.stages.empty() && inspector != nullptr;
  // A replay's log is read before anything else is done: a log that cannot
  // be used is a bad command line, and nothing is written.
  InputLog replayed;
  if (!options.replay.empty()) {
    const std::optional<std::string> fault = read_replay(options, replayed);
    if (fault) {
      end.how = How::bad_replay;
      end.failures.push_back({.line = *fault});
      return end;
    }
  }
  options.ticks = options.ticks.value_or(ticks_since_midnight());
  const std::uint32_t ticks = *options.ticks;
  if (!ensure_standard_descriptors()) {
    end.how = How::no_standard_streams;
    return end;
  }
  stop_signals.emplace(options.headless ? StopSignals::Calls::interrupted
                                        : StopSignals::Calls::restarted);
  // A signal ends the wait for a fifo's reader: that is the cause then.
  const auto unopened = [&end] {
    end.how = How::outputs_unopened;
    end.signal = stop_signal();
    return end;
  };
  Outputs outputs;
  if (!outputs.open(options, ticks, end)) {
    return unopened();
  }
  RunStats stats;
  std::vector<FrameSink*> sinks;
  if (outputs.recording) {
    sinks.push_back(outputs.recording.get());
  }
  if (outputs.frame_shots) {
    sinks.push_back(outputs.frame_shots.get());
  }
  // The inspector sees every frame: --stages shows the last, the window's
  // panel the one on screen.
  std::unique_ptr<StageFiles> stage_files;
  std::unique_ptr<StageCapture> stage_capture;
  if (end.asked[at(Output::stages)]) {
    stage_files = std::make_unique<StageFiles>();
    if (const Status opened = stage_files->open(options.stages, *inspector); !opened) {
      note_failure(end, opened.error());
      return unopened();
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
    headless->set_stop_waiting(stop_waiting);
    front_end = std::move(headless);
  } else {
    std::string error;
    if (options.terminal) {
      auto opened = open_terminal(options, sinks, &stats);
      if (opened) {
        terminal = opened->get();
        front_end = opened.take();
      }
      error = opened.error();
    } else {
      auto opened = open_window(options, sinks, &stats);
      if (opened) {
        front_end = opened.take();
      }
      error = opened.error();
    }
    if (!front_end) {
      end.how = How::no_front_end;
      end.failures.push_back({.line = error});
      return end;
    }
    if (terminal == nullptr) {
      say(window_keys);
      say("ticks " + std::to_string(ticks) + " (" + program_name + " --ticks " +
          std::to_string(ticks) + " runs this again)");
    }
  }

  // Booted only now that the front end is ready. The machine's clock is
  // its own in every front end (host/machine_time.h); the window and the
  // terminal only keep it in step with real time. So a run's moments and
  // its input alone decide what the program sees, and its input log
  // repeats it anywhere.
  //
  // Every input is kept as it comes in, the replay's too: stepping back in
  // the window makes the run again with the input so far (the program never
  // returns by itself, and its buffers are its own), from the last point
  // kept before that frame where the program keeps them, else from boot;
  // the log the run writes is the input of its last pass.
  const bool going_back = !options.headless && options.record.empty();
  RunPasses passes(*front_end, pc::BootConfig{.tick_count = ticks, .mouse_installed = true},
                   replayed.events, going_back ? keeping : nullptr);
  stats.start();
  // What the program threw ends its run as a failure of its own, in one
  // line: the files are not finished and their temporaries go.
  std::optional<std::string> thrown;
  bool stopped_waiting = false;
  for (;;) {
    try {
      end.status = passes.run_pass(program);
    } catch (const StoppedWaiting&) {
      stopped_waiting = true;
    } catch (const std::bad_alloc&) {
      thrown = "not enough memory";
    } catch (const std::exception& error) {
      thrown = std::string("the program failed: ") + error.what();
    } catch (...) {
      thrown = "the program failed: an exception of an unknown type";
    }
    if (thrown || stopped_waiting || !passes.next_pass()) {
      break;
    }
  }
  pc::Machine& machine = passes.machine();
  const std::uint64_t frames_drawn = machine.moment().keyboard_polls;
  end.frames = stats.frames();
  const InputLog input{.program = options.name,
                       .version = options.software,
                       .ticks = ticks,
                       .fps = options.fps.value_or(default_fps),
                       .frames = static_cast<std::uint32_t>(frames_drawn),
                       .events = passes.input()};
  // The terminal is itself again before anything is said on it.
  end.shown = terminal == nullptr || terminal->close(options.stats);
  if (progress) {
    progress->finish();
  }
  if (options.headless && stop_signal() != 0) {
    end.how = How::stopped;
    end.signal = stop_signal();
    return end;
  }
  // In the window (and the terminal) a stop signal was a close, and the files are finished;
  // only one that comes while they are drops them.
  forget_stop_signal();
  if (thrown) {
    end.how = How::program_failed;
    end.failures.push_back({.line = *thrown});
    return end;
  }
  if (failure && end.status == failure->status) {
    end.how = How::program_failed;
    end.failures.push_back({.line = failure->message});
    return end;
  }
  if (Status recorded = outputs.recording ? outputs.recording->status() : Status{}; !recorded) {
    end.how = How::recording_failed;
    end.failures.push_back({.line = recorded.error()});
  } else {
    end.how = How::finished;
    finish_files(outputs, machine,
                 {.ticks = ticks,
                  .frames = frames_drawn,
                  .program = options.name,
                  .software = options.software,
                  .input_log = redrawing_log(options)},
                 input, end);
    end.signal = stop_signal();
    if (end.signal == 0 && end.failures.empty() && stage_files) {
      if (const Status written = stage_files->finish(*inspector); written) {
        end.written[at(Output::stages)] = true;
      } else {
        note_failure(end, written.error());
      }
    }
  }
  if (options.stats) {
    end.stats = stats.summary(ticks);
  }
  return end;
}

}  // namespace

int run(const Options& given, int (*program)(), const std::optional<ProgramFailure>& failure,
        StageInspector* inspector, const Keeping* keeping) {
  program_name = given.name;
  // The tick count is fixed before anything else, so that every part of the
  // run (the window's files, the recording, --stats) names the same one.
  Options options = given;
  static const bool cleaned_at_exit = clean_up_at_exit();
  static_cast<void>(cleaned_at_exit);
  std::optional<StopSignals> stop_signals;
  Ending ending;
  try {
    ending =
        decide_ending(run_to_its_end(options, program, keeping, failure, inspector, stop_signals));
  } catch (const std::bad_alloc&) {
    // Out of memory outside the program (a recording's buffers): the
    // outputs' temporaries went with the unwinding.
    TerminalSession::give_back_now();
    ending = {.status = exit_failure, .kept = {}, .lines = {"not enough memory"}};
  }
  for (const std::string& line : ending.lines) {
    say(line);
  }
  return ending.status;
}

}  // namespace host
