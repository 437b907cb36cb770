// A recording of a run: every frame drawn goes into one file, in the format
// its name's extension asks for (GIF, MP4, WebM, Matroska, APNG). Each
// recorder writes under a temporary name and gives the file its name only
// in finish(); dropping it unfinished, or any failure, leaves no file.
//
//   std::unique_ptr<Recorder> recorder = open_recorder("out.mp4", settings);  // video/
//   if (Status s = recorder->status(); !s) { say(s.error()); }
//   ... recorder->frame_drawn(machine, now_ns) after each frame ...
//   if (Status s = recorder->finish(); !s) { say(s.error()); }
#pragma once

#include <cstdint>
#include <string>

#include "host/desktop/files/recording_format.h"
#include "host/frame_sink.h"
#include "host/result.h"

namespace host {

// How a recording picks its frames, and what it says about the run.
struct RecordingSettings {
  // GIF: every frame an image. Otherwise a frame becomes an image only once
  // at least `min_delay_hundredths` have passed since the last image, so
  // that no delay is shorter than web browsers play (they stretch delays
  // under 2 hundredths to 10): at 70 frames a second, every second frame,
  // the delays (2, 3, 3, 3, ...) carrying the time. A run's last frame is
  // always the last image. The other formats keep every frame.
  bool every_frame = true;
  std::uint16_t min_delay_hundredths = 2;
  // For the comment in the file: the run's tick count at boot, and the
  // number of the run's frame the recording starts with (the first is 1).
  std::uint32_t ticks = 0;
  std::uint64_t first_frame = 1;
  // The program recorded: its name, the command that runs it again, and
  // what wrote the file (empty: mode13's own version line).
  std::string program = "mode13";
  std::string software = {};
  std::string input_log{};  // the run's, when it has one (PictureOrigin)
  // With threads, the images are compressed on that many threads of the
  // recorder's own, and on the recording thread whenever it would wait for
  // them (the file is the same whatever the number).
  unsigned threads = 0;
  // The video formats: the frames a second of emulated time the file plays
  // at (the run's --fps), each pixel `scale` x `scale` (0: the format's
  // default) and, with `aspect`, shown 4:3 as a CRT showed the picture.
  RecordingFormat format = RecordingFormat::gif;
  std::uint32_t fps = 70;
  unsigned scale = 0;
  bool aspect = false;
  // The name was chosen as free (F9): the file is made there only while
  // nothing is, and a link there is never followed.
  bool new_name = false;
};

class Recorder : public FrameSink {
 public:
  // The recording so far: a failure, once anything failed, says what in
  // one line.
  [[nodiscard]] virtual Status status() const = 0;
  [[nodiscard]] virtual const std::string& path() const = 0;
  // Frames taken so far.
  [[nodiscard]] virtual std::uint64_t frames() const = 0;
  // A write failed, and the recording is over (its file removed).
  [[nodiscard]] bool failed() const override { return !status(); }
  // Ends the file and gives it its name; a failure on any error, or when no
  // frame was taken.
  [[nodiscard]] virtual Status finish() = 0;
};

}  // namespace host
