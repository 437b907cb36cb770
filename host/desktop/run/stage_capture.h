// Hands every frame to a stage inspector and has it capture the frame the
// --stages files show: the Nth when the run draws exactly N (headless),
// else each one, so that the last is there when the run ends.
#pragma once

#include <cstdint>
#include <optional>

#include "host/frame_sink.h"
#include "host/stage_inspector.h"

namespace host {

class StageCapture final : public FrameSink {
 public:
  StageCapture(StageInspector& inspector, std::optional<std::uint64_t> at)
      : inspector_(inspector), at_(at) {}

  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override {
    inspector_.frame_drawn(machine, now_ns);
    ++frames_;
    if (!at_ || frames_ == *at_) {
      static_cast<void>(inspector_.capture(machine));  // StageFiles tells when there is none
    }
  }

 private:
  StageInspector& inspector_;
  std::optional<std::uint64_t> at_;
  std::uint64_t frames_ = 0;
};

}  // namespace host
