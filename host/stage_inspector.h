// What a program can show of how it draws a frame: views of its stages as
// small RGB pictures, with their numbers. The front ends know only this
// face; the demonstration's inspector (inspect/) is behind it.
//
// It takes every frame as a FrameSink (some of what it shows depends on the
// frames before), and works the views out only when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/frame_sink.h"

namespace host {

struct StageView {
  std::string_view name;  // lower case and dashes: the file's name before .png
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgb;  // three bytes a pixel, row after row
};

class StageInspector : public FrameSink {
 public:
  // Before the machine boots, with the tick count it boots with.
  virtual void start(std::uint32_t ticks) = 0;
  // The run goes on from a point kept at frame `frame` (kept_points.h): at
  // that frame's keyboard poll, made again, in place of frame_drawn. The
  // frames after it are then taken as ever; that frame itself may not be
  // one to capture.
  virtual void resume(pc::Machine& machine, std::uint64_t frame) = 0;
  // Works every view out for the frame now on `machine`'s screen; false
  // when there is none to show (the program has not finished its set-up,
  // or has ended).
  [[nodiscard]] virtual bool capture(pc::Machine& machine) = 0;
  // The frame the views show (0 before a capture).
  [[nodiscard]] virtual std::uint64_t captured_frame() const = 0;
  [[nodiscard]] virtual std::size_t view_count() const = 0;
  [[nodiscard]] virtual StageView view(std::size_t index) const = 0;
  // The views' numbers as one JSON document.
  [[nodiscard]] virtual std::string json() const = 0;
  // A line about what lies under point (x, y) of view `index`: the entry,
  // bucket, row or cell there; empty where there is nothing to name.
  [[nodiscard]] virtual std::string describe(std::size_t index, int x, int y) const = 0;
};

}  // namespace host
