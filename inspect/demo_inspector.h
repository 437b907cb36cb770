// The demonstration's stage inspector: its views (inspect/views.h) and
// their numbers for the frame on screen, from the program-wide buffers
// (Palette through the DAC, BucketList and BucketEnds, ShadeTable,
// HeatField), the machine's screen and DAC, and what it works out again
// beside them (the frame parameters from the clock it tracks, the gradient
// before matching).
//
//   inspect::DemoInspector inspector;   // a sink of every frame
//   inspector.start(ticks);
//   ... at the frame to show: inspector.capture(machine);
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "colour/colour_index.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "host/stage_inspector.h"
#include "inspect/frame_tracker.h"
#include "inspect/gradient_replay.h"
#include "inspect/picture.h"
#include "inspect/views.h"

namespace inspect {

// The numbers of one captured frame, copied out of the program's buffers.
struct FrameNumbers {
  std::uint32_t ticks = 0;
  std::uint64_t frame = 0;
  float clock = 0.0F;
  std::uint32_t start_state = 0;
  demo::FrameParams params{};
  std::array<std::uint8_t, 768> dac{};
  std::array<std::uint16_t, colour::bucket_count> bucket_ends{};
  std::array<std::uint8_t, colour::bucket_list_capacity> bucket_list{};
  std::array<std::uint8_t, effects::shade_table_bytes> shade_table{};
  std::array<std::uint8_t, demo::heat_field_bytes> heat_field{};
  // The gradient panel: pixels whose replayed colour is the screen's; whose
  // exact colour alone matches to the screen's; whose added noise and error
  // leave every level's whole part as it was.
  int replay_equal = 0;
  int exact_matches = 0;
  int whole_levels_kept = 0;
  Levels16 carried_min{};
  Levels16 carried_max{};
};

class DemoInspector final : public host::StageInspector {
 public:
  DemoInspector();

  void start(std::uint32_t ticks) override;
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  void resume(pc::Machine& machine, std::uint64_t frame) override;
  [[nodiscard]] bool capture(pc::Machine& machine) override;
  [[nodiscard]] std::uint64_t captured_frame() const override { return numbers_->frame; }
  [[nodiscard]] std::size_t view_count() const override { return inspect::view_count; }
  [[nodiscard]] host::StageView view(std::size_t index) const override;
  [[nodiscard]] std::string json() const override;
  [[nodiscard]] std::string describe(std::size_t index, int x, int y) const override;

  [[nodiscard]] const FrameNumbers& numbers() const { return *numbers_; }
  [[nodiscard]] const GradientReplay& gradient() const { return *replay_; }
  [[nodiscard]] const Picture& picture(View view) const {
    return pictures_[static_cast<std::size_t>(view)];
  }

 private:
  std::optional<FrameTracker> tracker_;
  std::uint32_t ticks_ = 0;
  // Large: on the heap, once.
  std::unique_ptr<GradientReplay> replay_;
  std::unique_ptr<FrameNumbers> numbers_;
  std::array<Picture, inspect::view_count> pictures_;
};

}  // namespace inspect
