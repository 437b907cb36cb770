/*
 * Carries one run from opening its outputs to its exit status. run opens the requested files,
 * picks a headless or window front end, boots the machine, attaches the front end and calls the
 * program; finish_files then completes the recording and writes the last screen to the other
 * files. program_name is shared by the messages and is set before the first of them. An early
 * return leaves the output files uncommitted, and their destructors remove the temporaries.
 */
#include "host/desktop/run.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "host/desktop/gif_recorder.h"
#include "host/desktop/output_file.h"
#include "host/desktop/progress_bar.h"
#include "host/desktop/screen_files.h"
#include "host/desktop/window_host.h"
#include "host/headless_host.h"
#include "host/run_stats.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

// The program's name, for its messages.
std::string program_name = "mode13";

void say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), line.c_str());
}

// The output files, opened (as temporaries) before the run so that a bad
// path fails at once rather than after the run.
struct Outputs {
  std::unique_ptr<OutputFile> screenshot;
  std::unique_ptr<OutputFile> dump;
  std::unique_ptr<GifRecorder> recording;

  bool open(const Options& options) {
    if (!open_one(options.screenshot, screenshot) || !open_one(options.dump, dump)) {
      return false;
    }
    if (!options.record.empty()) {
      recording = std::make_unique<GifRecorder>(options.record);
      if (!recording->ok()) {
        say(recording->error());
        return false;
      }
    }
    return true;
  }

  // An empty path means the output was not asked for: the pointer stays null, and finish later
  // counts that as success.
  static bool open_one(const std::string& path, std::unique_ptr<OutputFile>& file) {
    if (path.empty()) {
      return true;
    }
    file = std::make_unique<OutputFile>(path);
    if (!file->ok()) {
      say(file->error());
      return false;
    }
    return true;
  }
};

bool finish(std::unique_ptr<OutputFile>& file, bool (*write)(OutputFile&, const ScreenImage&),
            const ScreenImage& image) {
  if (!file) {
    return true;
  }
  // The rename happens only after a complete write, so a failed one never takes the final name.
  if (!write(*file, image) || !file->commit()) {
    say(file->error().empty() ? "cannot write " + file->path() : file->error());
    return false;
  }
  return true;
}

bool finish_files(Outputs& outputs, pc::Machine& machine) {
  bool ok = true;
  if (outputs.recording && !outputs.recording->finish()) {
    say(outputs.recording->error());
    ok = false;
  }
  const ScreenImage image{machine.video_memory().first(screen_bytes), machine.dac().levels()};
  // finish stands to the left of && so that it runs even when ok is already false: a failed
  // recording or screenshot does not cost the user the dump.
  ok = finish(outputs.screenshot, write_png, image) && ok;
  ok = finish(outputs.dump, write_dump, image) && ok;
  return ok;
}

}  // namespace

std::uint32_t ticks_since_midnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto seconds =
      static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  // Multiplying before dividing keeps the fraction of 18.2 ticks a second, and needs 64 bits: at
  // 01:00:00, 3600 * 1193182 is 4295455200, just past 32 bits, and the result is 65543 ticks.
  return static_cast<std::uint32_t>(seconds * 1193182 / 65536);
}

int run(const Options& options, int (*program)(), const std::optional<ProgramFailure>& failure) {
  program_name = options.name;
  Outputs outputs;
  if (!outputs.open(options)) {
    return exit_failure;
  }
  RunStats stats;
  std::vector<FrameSink*> sinks;
  if (outputs.recording) {
    sinks.push_back(outputs.recording.get());
  }
  // sinks holds plain pointers into outputs and progress. Both are declared before front_end, so
  // they are destroyed after it.
  std::unique_ptr<ProgressBar> progress;
  std::unique_ptr<pc::Host> front_end;
  if (options.headless) {
    const std::uint32_t frames = options.frames.value_or(default_headless_frames);
    if (outputs.recording) {
      progress = std::make_unique<ProgressBar>(frames, ::isatty(STDERR_FILENO) == 1);
      sinks.push_back(progress.get());
    }
    // Unpaced; the emulated clock still moves one frame of --fps a poll.
    front_end =
        std::make_unique<HeadlessHost>(frames, options.fps.value_or(default_fps), sinks, &stats);
  } else {
    std::string error;
    front_end = open_window(options, sinks, &stats, error);
    if (!front_end) {
      say(error);
      return exit_failure;
    }
  }

  // Booted only now that the front end is ready: in the window the clock is
  // real time, and the time spent opening the window must not move the
  // tick count that --ticks fixes.
  pc::Machine& machine = pc::machine();
  machine.boot(
      {.tick_count = options.ticks.value_or(ticks_since_midnight()),
       .mouse_installed = true,
       .clock = options.headless ? pc::ClockMode::virtual_time : pc::ClockMode::real_time});
  machine.attach(front_end.get());
  stats.start();
  const int status = program();
  // The front end is destroyed when run returns, while the machine is only borrowed here, so the
  // pointer must be taken back first.
  machine.attach(nullptr);
  if (progress) {
    progress->finish();
  }
  // Returning before finish_files means that a program that failed leaves no screenshot or dump
  // under its final name.
  if (failure && status == failure->status) {
    say(failure->message);
    return exit_failure;
  }
  const bool ok = finish_files(outputs, machine);
  if (options.stats) {
    std::fprintf(stderr, "%s\n", stats.summary().c_str());
  }
  // The program's own status gets through only when all its files were finished.
  return ok ? status : exit_failure;
}

}  // namespace host
