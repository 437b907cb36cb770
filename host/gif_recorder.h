// The GIF recorder: every frame drawn becomes one image of an animated,
// looping GIF89a in the DAC's own palette, with delays that follow the
// machine clock. Written under a temporary name and renamed by finish().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/frame_sink.h"

namespace host {

class GifRecorder final : public FrameSink {
 public:
  // Opens the temporary file beside `path`; ok() tells whether that worked.
  explicit GifRecorder(std::string path);
  ~GifRecorder() override;

  [[nodiscard]] bool ok() const;
  [[nodiscard]] const std::string& error() const;
  [[nodiscard]] const std::string& path() const;
  [[nodiscard]] std::uint64_t frames() const;

  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  // Ends the file and gives it its name; false (and error()) on failure.
  bool finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
