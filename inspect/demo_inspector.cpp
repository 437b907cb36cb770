/*
 * Follows the demonstration frame by frame and, on request, freezes one frame's numbers and draws
 * every view from them. start makes the tracker, frame_drawn and resume move it on, and capture
 * copies the program's tables and the DAC into numbers_, replays the gradient into replay_ and
 * redraws pictures_. view, json and describe read only those kept results, so they do not follow
 * the run between captures.
 */
#include "inspect/demo_inspector.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "demo/frame_params.h"
#include "inspect/numbers_json.h"
#include "pc/virtual/machine.h"
#include "toolkit/random.h"

namespace inspect {

namespace {

constexpr std::size_t screen_bytes = 64000;

void count_gradient(const GradientReplay& g, std::span<const std::uint8_t> screen,
                    FrameNumbers& n) {
  n.replay_equal = n.exact_matches = n.whole_levels_kept = 0;
  // Both bounds start from the first pixel rather than from zero, so a channel whose additions all
  // have one sign still gets its true range.
  n.carried_min = g.carried[0];
  n.carried_max = g.carried[0];
  for (std::size_t i = 0; i < gradient_pixels; ++i) {
    const std::size_t x = i % gradient_width;
    const std::size_t y = i / gradient_width;
    // The panel starts at column 0 of screen row 64, and a screen row is 320 bytes: panel pixel
    // 130 is x 2, y 1, read at 65 * 320 + 2 = 20802.
    const std::uint8_t shown = screen[(gradient_top + y) * 320 + x];
    const Levels16& e = g.exact[i];
    const Levels16& a = g.carried[i];
    n.replay_equal += g.colour[i] == shown ? 1 : 0;
    const std::uint8_t exact = colour::nearest_colour_fast(
        effects::Palette, static_cast<std::uint8_t>(e[0] >> 16),
        static_cast<std::uint8_t>(e[1] >> 16), static_cast<std::uint8_t>(e[2] >> 16));
    n.exact_matches += exact == shown ? 1 : 0;
    bool kept = true;
    for (std::size_t k = 0; k < 3; ++k) {
      // Only the whole part counts: 10.50 with 0.25 added stays at level 10 and is kept, with 0.75
      // added it becomes 11 and is not. One changed channel is enough to leave the pixel out.
      kept = kept && ((e[k] + a[k]) >> 16) == (e[k] >> 16);
      n.carried_min[k] = std::min(n.carried_min[k], a[k]);
      n.carried_max[k] = std::max(n.carried_max[k], a[k]);
    }
    n.whole_levels_kept += kept ? 1 : 0;
  }
}

}  // namespace

// Every picture has its size from the start, black until a capture.
DemoInspector::DemoInspector()
    : replay_(std::make_unique<GradientReplay>()), numbers_(std::make_unique<FrameNumbers>()) {
  for (const View v : all_views) {
    const ViewShape shape = view_shape(v);
    pictures_[static_cast<std::size_t>(v)] = Picture(shape.width, shape.height);
  }
}

void DemoInspector::start(std::uint32_t ticks) {
  ticks_ = ticks;
  // Puts the captured frame back to 0, which describe takes as nothing captured yet.
  tracker_.emplace(ticks);
  *numbers_ = FrameNumbers{};
}

void DemoInspector::frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) {
  if (tracker_) {
    tracker_->frame_drawn(toolkit::random_state());
  }
}

void DemoInspector::resume(pc::Machine& /*machine*/, std::uint64_t frame) {
  if (tracker_) {
    tracker_->skip_to(frame, toolkit::random_state());
  }
}

bool DemoInspector::capture(pc::Machine& machine) {
  // Everything is checked before numbers_ is written, so a refused capture leaves the previous one
  // whole. A frame count of 0 means that no poll has come yet.
  if (!tracker_ || tracker_->frames() == 0 || effects::Palette == nullptr ||
      effects::ShadeTable == nullptr || demo::HeatField == nullptr ||
      colour::BucketList == nullptr || colour::BucketEnds == nullptr) {
    return false;
  }
  FrameNumbers& n = *numbers_;
  n.ticks = ticks_;
  n.frame = tracker_->frames();
  n.clock = tracker_->clock();
  n.start_state = tracker_->start_state();
  n.params = demo::compute_frame_params(n.clock);
  const std::span<const std::uint8_t> screen = machine.video_memory().first(screen_bytes);
  const auto levels = machine.dac().levels();
  std::copy(levels.begin(), levels.end(), n.dac.begin());
  // The ends are 16-bit, so the length has to be sizeof; the tables after it hold single bytes,
  // where size() is already the byte count.
  std::memcpy(n.bucket_ends.data(), colour::BucketEnds, sizeof n.bucket_ends);
  std::memcpy(n.bucket_list.data(), colour::BucketList, n.bucket_list.size());
  std::memcpy(n.shade_table.data(), effects::ShadeTable, n.shade_table.size());
  std::memcpy(n.heat_field.data(), demo::HeatField, n.heat_field.size());
  replay_gradient(n.params, n.start_state, *replay_);
  count_gradient(*replay_, screen, n);

  // The views draw from the copies just made, except for the screen, which is still the machine's
  // own memory.
  const Sources sources{.screen = screen,
                        .dac = n.dac,
                        .bucket_list = n.bucket_list.data(),
                        .bucket_ends = n.bucket_ends.data(),
                        .shade_table = n.shade_table.data(),
                        .heat_field = n.heat_field.data(),
                        .params = n.params,
                        .gradient = replay_.get()};
  for (const View v : all_views) {
    draw_view(v, sources, pictures_[static_cast<std::size_t>(v)]);
  }
  return true;
}

host::StageView DemoInspector::view(std::size_t index) const {
  if (index >= inspect::view_count) {
    return {};
  }
  const Picture& p = pictures_[index];
  return {.name = view_shape(all_views[index]).name,
          .width = p.width(),
          .height = p.height(),
          .rgb = p.rgb()};
}

std::string DemoInspector::json() const {
  return numbers_json(*numbers_);
}

std::string DemoInspector::describe(std::size_t index, int x, int y) const {
  if (index >= inspect::view_count || numbers_->frame == 0) {
    return {};
  }
  return describe_point(all_views[index], *numbers_, *replay_, x, y);
}

}  // namespace inspect
