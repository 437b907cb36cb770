// Hands every frame to a stage inspector and has it capture the frame the
// --stages files show: the Nth when the run draws exactly N (headless),
// else each one, so that the last is there when the run ends; or none, when
// only the window's panel asks for captures.
#pragma once

#include <cstdint>

#include "host/frame_sink.h"
#include "host/stage_inspector.h"

namespace host {

class StageCapture final : public FrameSink {
 public:
  enum class Capture : std::uint8_t { none, at_frame, every_frame };
  StageCapture(StageInspector& inspector, Capture capture, std::uint64_t at = 0)
      : inspector_(inspector), capture_(capture), at_(at) {}

  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override {
    inspector_.frame_drawn(machine, now_ns);
    ++frames_;
    if (capture_ == Capture::every_frame || (capture_ == Capture::at_frame && frames_ == at_)) {
      static_cast<void>(inspector_.capture(machine));  // StageFiles tells when there is none
    }
  }

 private:
  StageInspector& inspector_;
  Capture capture_;
  std::uint64_t at_;
  std::uint64_t frames_ = 0;
};

}  // namespace host
