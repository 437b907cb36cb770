// The APNG recorder: every frame drawn becomes one frame of an animated
// PNG in the DAC's own palette (indexed, 8 bits a pixel), each shown for
// exactly its frame time at the run's frames a second (1/70 s), looping.
// Written under a temporary name and renamed by finish(), as every output
// is; an APNG says how many frames it holds before the first, so the file
// must be one that can be gone back in (not a pipe or a device).
//
// The first frame is the whole picture; each later one only the rectangle
// that changed, written over the one before. The frames are compressed on
// a thread of their own (frame_queue.h), in order.
//
// An APNG has one palette: a DAC that changes during the recording ends it,
// with the cause (the demonstration never changes it once set).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/desktop/files/recorder.h"

namespace host {

class ApngRecorder final : public Recorder {
 public:
  ApngRecorder(std::string path, const RecordingSettings& settings);
  ~ApngRecorder() override;

  [[nodiscard]] Status status() const override;
  [[nodiscard]] const std::string& path() const override;
  [[nodiscard]] std::uint64_t frames() const override;
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  [[nodiscard]] Status finish() override;

 private:
  struct State;
  // finish()'s steps; false with the cause in the state's error.
  [[nodiscard]] bool end_file();

  std::unique_ptr<State> state_;
};

}  // namespace host
