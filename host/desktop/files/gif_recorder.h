// The GIF recorder: every frame drawn becomes one image of an animated,
// looping GIF89a in the DAC's own palette, with delays that follow the
// machine clock. Written under a temporary name and renamed by finish().
//
//   GifRecorder recorder("out.gif");
//   if (Status s = recorder.status(); !s) { say(s.error()); }
//   ... recorder.frame_drawn(machine, now_ns) after each frame ...
//   if (Status s = recorder.finish(); !s) { say(s.error()); }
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

#include "host/desktop/files/recorder.h"

namespace host {

class GifRecorder final : public Recorder {
 public:
  // Opens the temporary file beside `path`; status() tells whether that worked.
  explicit GifRecorder(std::string path, RecordingSettings settings = {});
  ~GifRecorder() override;

  [[nodiscard]] Status status() const override;
  [[nodiscard]] const std::string& path() const override;
  // Frames taken so far (images written, or to be: fewer unless every
  // frame is kept).
  [[nodiscard]] std::uint64_t frames() const override;
  [[nodiscard]] std::uint64_t images() const;

  // Takes the frame in video memory, drawn at `now_ns` on the machine clock.
  // Allocates nothing; ignored after a failure or finish().
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  // Ends the file and gives it its name; a failure on any error, or when no
  // frame was taken.
  [[nodiscard]] Status finish() override;

 private:
  struct State;
  // finish()'s steps; false with the cause in the state's error.
  [[nodiscard]] bool end_file();

  std::unique_ptr<State> state_;
};

}  // namespace host
