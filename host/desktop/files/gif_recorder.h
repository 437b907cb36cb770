// The GIF recorder: every frame drawn becomes one image of an animated,
// looping GIF89a in the DAC's own palette, with delays that follow the
// machine clock. Written under a temporary name and renamed by finish().
//
//   GifRecorder recorder("out.gif");
//   if (!recorder.ok()) { report(recorder.error()); }
//   ... recorder.frame_drawn(machine, now_ns) after each frame ...
//   if (!recorder.finish()) { report(recorder.error()); }
//
// A recording may start and stop at any frame: the first frame gives the
// global colour table and a whole-screen image; each later image holds only
// the rectangle that changed, its unchanged pixels transparent. An image is
// written when the next frame arrives (its delay lasts until then); finish()
// writes the last one, shown for the recording's mean frame time. Dropping
// the recorder unfinished, or any failure, leaves no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/frame_sink.h"

namespace host {

// How a recording picks its frames, and what it says about the run.
struct RecordingSettings {
  // Every frame an image. Otherwise a frame becomes an image only once at
  // least `min_delay_hundredths` have passed since the last image, so that
  // no delay is shorter than web browsers play (they stretch delays under 2
  // hundredths to 10): at 70 frames a second, every second frame, the
  // delays (2, 3, 3, 3, ...) carrying the time. A run's last frame is always
  // the last image.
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
  // With threads, the images are compressed on that many threads of the
  // recorder's own, and on the recording thread whenever it would wait for
  // them (the file is the same whatever the number).
  unsigned threads = 0;
};

class GifRecorder final : public FrameSink {
 public:
  // Opens the temporary file beside `path`; ok() tells whether that worked.
  explicit GifRecorder(std::string path, RecordingSettings settings = {});
  ~GifRecorder() override;

  // False once anything failed; error() then says what, in one line.
  [[nodiscard]] bool ok() const;
  [[nodiscard]] const std::string& error() const;
  [[nodiscard]] const std::string& path() const;
  // Frames taken so far (images written, or to be: fewer unless every
  // frame is kept).
  [[nodiscard]] std::uint64_t frames() const;
  [[nodiscard]] std::uint64_t images() const;

  // Takes the frame in video memory, drawn at `now_ns` on the machine clock.
  // Allocates nothing; ignored after a failure or finish().
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  // !ok(): a write failed, and the recording is over (its file removed).
  [[nodiscard]] bool failed() const override { return !ok(); }
  // Ends the file and gives it its name; false (and error()) on failure, or
  // when no frame was taken.
  [[nodiscard]] bool finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
