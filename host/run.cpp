/*
 * Runs the demonstration without a window and writes its last screen to files. run opens the
 * outputs, boots the machine, attaches the front end and calls demo::main; afterwards it takes one
 * ScreenImage from the machine and passes it to finish for each file. Failures are told on stderr
 * and end in exit_failure.
 */
#include "host/run.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "demo/driver.h"
#include "host/headless_host.h"
#include "host/output_file.h"
#include "host/run_stats.h"
#include "host/screen_files.h"
#include "pc/machine.h"

namespace host {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "mode13: %s\n", line.c_str()); }

// The output files, opened (as temporaries) before the run so that a bad
// path fails at once rather than after the run.
struct Outputs {
  std::unique_ptr<OutputFile> screenshot;
  std::unique_ptr<OutputFile> dump;

  bool open(const Options& options) {
    return open_one(options.screenshot, screenshot) && open_one(options.dump, dump);
  }

  // An empty path leaves the pointer null, which finish takes as a file not asked for, and so as
  // success.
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
  if (!write(*file, image) || !file->commit()) {
    say(file->error().empty() ? "cannot write " + file->path() : file->error());
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t ticks_since_midnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto seconds = static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 +
                                                  local.tm_sec);
  // The product needs 64 bits: one hour gives 3600 * 1193182 = 4295455200, already past 32 bits,
  // and then 65543 ticks.
  return static_cast<std::uint32_t>(seconds * 1193182 / 65536);
}

int run(const Options& options) {
  if (!options.headless) {
    say("this build has no window yet; --headless renders to files");
    return exit_failure;
  }
  Outputs outputs;
  if (!outputs.open(options)) {
    return exit_failure;
  }
  pc::Machine& machine = pc::machine();
  machine.boot({.tick_count = options.ticks.value_or(ticks_since_midnight()),
                .mouse_installed = true,
                .clock = pc::ClockMode::virtual_time});

  RunStats stats;
  const std::uint32_t frames = options.frames.value_or(default_headless_frames);
  HeadlessHost front_end(frames, options.fps.value_or(default_fps), nullptr, &stats);
  machine.attach(&front_end);
  stats.start();
  const int status = demo::main();
  // front_end is a local of this function, so the machine must let go of it before any return.
  machine.attach(nullptr);
  if (status == demo::exit_out_of_memory) {
    say("out of memory");
    return exit_failure;
  }

  const ScreenImage image{machine.video_memory().first(screen_bytes), machine.dac().levels()};
  bool ok = finish(outputs.screenshot, write_png, image);
  // finish stands before ok so that the dump is still written when the screenshot failed.
  ok = finish(outputs.dump, write_dump, image) && ok;
  if (options.stats) {
    std::fprintf(stderr, "%s\n", stats.summary().c_str());
  }
  return ok ? exit_ok : exit_failure;
}

}  // namespace host
