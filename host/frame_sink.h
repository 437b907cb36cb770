// Something that takes every frame as it is drawn: the GIF recorder, the
// progress bar.
#pragma once

#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace host {

class FrameSink {
 public:
  FrameSink() = default;
  FrameSink(const FrameSink&) = delete;
  FrameSink& operator=(const FrameSink&) = delete;
  virtual ~FrameSink() = default;

  // A frame is complete in video memory; `now_ns` is the machine clock.
  virtual void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) = 0;
  // True once the sink can take no more (a recording that could not be
  // written): the run then ends at the next frame.
  [[nodiscard]] virtual bool failed() const { return false; }
};

// Hands a frame drawn at `now_ns` to every sink; true when one of them can
// take no more, so the front end ends the run.
inline bool hand_frame(std::span<FrameSink* const> sinks, pc::Machine& machine,
                       std::uint64_t now_ns) {
  bool failed = false;
  for (FrameSink* sink : sinks) {
    sink->frame_drawn(machine, now_ns);
    failed = failed || sink->failed();
  }
  return failed;
}

}  // namespace host
