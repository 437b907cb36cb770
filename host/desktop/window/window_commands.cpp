/*
 * Turns a request for a screenshot or a recording into a numbered file and a line saying how it
 * went. Both look up a free name first, passing over files that exist and outputs the caller lists
 * as taken, then create the file and write to it. A recording lasts across calls: toggle() starts
 * or stops it, and frame_drawn() feeds it between the two. Whether one is running is held solely
 * by recorder_ being non-null, so each path that ends a recording has to empty it.
 */
#include "host/desktop/window/window_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "host/desktop/files/numbered_file.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/process/messages.h"
#include "host/desktop/video/open_recorder.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {
// Returns the line even when `speak` is false, so a caller can still use the text. The call inside
// is qualified because an unqualified one would consider this overload too.
std::string say(const std::string& program, std::string line, bool speak = true) {
  if (speak) {
    host::say(program, line);
  }
  return line;
}

// The first of PROGRAM-NNNN<extension> in `folder` (empty: the current
// one) that neither exists nor leads to one of `taken`.
std::string free_name(const std::string& program, const char* extension,
                      std::span<const OutputTarget> taken, const std::string& folder) {
  // Folder "shots" and program "demo" give the stem shots/demo, hence shots/demo-0000.png.
  const std::string stem =
      folder.empty() ? program : (std::filesystem::path(folder) / program).string();
  return first_free_name(stem, extension, [taken](const std::string& name) {
    if (name_taken(name)) {
      return true;
    }
    // An output of this run may not exist on disk yet, so the name check alone would miss it;
    // comparing resolved targets also catches a different spelling of the same path.
    const OutputTarget target = resolve_output(name);
    return std::any_of(taken.begin(), taken.end(), [&target](const OutputTarget& output) {
      return same_output(output, target);
    });
  });
}

}  // namespace

std::vector<OutputTarget> run_outputs(const Options& options) {
  std::vector<OutputTarget> outputs;
  // An empty path means that output was not asked for.
  for (const std::string* path : {&options.screenshot, &options.record, &options.dump}) {
    if (!path->empty()) {
      outputs.push_back(resolve_output(*path));
    }
  }
  for (const FrameShot& shot : options.frame_shots) {
    outputs.push_back(resolve_output(shot.path));
  }
  return outputs;
}

std::string save_screenshot(pc::Machine& machine, const PictureOrigin& origin,
                            std::span<const OutputTarget> taken, bool speak,
                            const std::string& folder) {
  const std::string& program = origin.program;
  const std::string name = free_name(program, ".png", taken, folder);
  if (name.empty()) {
    return say(program,
               "no screenshot: " + program + "-0000.png to " + program + "-9999.png are all taken",
               speak);
  }
  // The lookup reserves nothing, so creating the file can still fail here.
  OutputFile file(name, OutputFile::Creation::new_name);
  if (!file.ok()) {
    return say(program, file.error(), speak);
  }
  if (!save_png(file, screen_image(machine), origin)) {
    return say(program, file.error(), speak);
  }
  return say(program, "screenshot " + name, speak);
}

std::string RecordingSwitch::toggle(std::uint64_t next_frame) {
  if (recorder_) {
    return stop();
  }
  const std::string& program = settings_.program;
  const std::string extension(format_extension(settings_.format));
  const std::string name = free_name(program, extension.c_str(), taken_, folder_);
  if (name.empty()) {
    return say(program,
               "no recording: " + program + "-0000" + extension + " to " + program + "-9999" +
                   extension + " are all taken",
               speak_);
  }
  // A copy, so that settings_ stays as it was for the next recording.
  RecordingSettings settings = settings_;
  settings.first_frame = next_frame;
  settings.new_name = true;
  std::unique_ptr<Recorder> recorder = open_recorder(name, settings);
  if (const Status opened = recorder->status(); !opened) {
    return say(program, opened.error(), speak_);
  }
  // Kept only once it has opened: after a failure recorder_ stays null and the next toggle() tries
  // again.
  recorder_ = std::move(recorder);
  return say(program, "recording " + name + " (F9 stops)", speak_);
}

std::string RecordingSwitch::stop() {
  if (!recorder_) {
    return {};
  }
  // Moved out first, so the switch is off even if finish() fails, while the frame count and path
  // stay readable.
  const std::unique_ptr<Recorder> recorder = std::move(recorder_);
  if (const Status finished = recorder->finish(); !finished) {
    return say(settings_.program, finished.error(), speak_);
  }
  return say(settings_.program,
             "recorded " + std::to_string(recorder->frames()) + " frames in " + recorder->path(),
             speak_);
}

// A recording that cannot be written ends at once, with the cause; the
// demonstration goes on.
std::string RecordingSwitch::frame_drawn(pc::Machine& machine, std::uint64_t now_ns) {
  if (recorder_) {
    recorder_->frame_drawn(machine, now_ns);
    if (const Status recorded = recorder_->status(); !recorded) {
      std::string said = say(settings_.program, recorded.error(), speak_);
      // Dropped without finish(); the next toggle() then starts a new file.
      recorder_.reset();
      return said;
    }
  }
  return {};
}

}  // namespace host
