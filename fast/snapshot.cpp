#include "fast/snapshot.h"

#include <cstring>

#include "demo/driver.h"
#include "fast/driver.h"
#include "fast/set_up.h"
#include "toolkit/random.h"

namespace fast {

namespace {

// The clock last known, and after how many polls; the run's own clock is a
// local of its frame loop, and so, with helpers, ahead of the poll.
struct Known {
  bool running = false;
  std::uint64_t frame = 0;
  float clock = 0.0F;
};
Known known;

constexpr std::size_t frame_at = 0;
constexpr std::size_t clock_at = 8;
constexpr std::size_t generator_at = 12;
constexpr std::size_t heat_at = 16;
static_assert(heat_at + demo::heat_field_allocation == kept_frame_bytes);

template <typename T>
void put(std::span<std::uint8_t, kept_frame_bytes> out, std::size_t at, const T& value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T>
T get(std::span<const std::uint8_t, kept_frame_bytes> in, std::size_t at) {
  T value{};
  std::memcpy(&value, in.data() + at, sizeof value);
  return value;
}

}  // namespace

KeptClock::KeptClock(float clock, std::uint64_t frame) {
  known = {.running = true, .frame = frame, .clock = clock};
}

KeptClock::~KeptClock() {
  known.running = false;
}

bool keep_frame(std::uint64_t frame, std::span<std::uint8_t, kept_frame_bytes> out) {
  if (!known.running || frame < known.frame || demo::HeatField == nullptr ||
      known_set_up() == nullptr) {
    return false;
  }
  // The frame loop's own additions, one a frame, in single precision: past
  // 2^24 a sum rounds, so no multiplication would do.
  for (; known.frame < frame; ++known.frame) {
    known.clock += 1.0F;
  }
  put(out, frame_at, frame);
  put(out, clock_at, known.clock);
  put(out, generator_at, toolkit::random_state());
  std::memcpy(out.data() + heat_at, demo::HeatField, demo::heat_field_allocation);
  return true;
}

int resume(std::span<const std::uint8_t, kept_frame_bytes> kept, unsigned helpers) {
  const ResumedFrame from{.frame = get<std::uint64_t>(kept, frame_at),
                          .clock = get<float>(kept, clock_at),
                          .generator = get<std::uint32_t>(kept, generator_at),
                          .heat = kept.subspan<heat_at, demo::heat_field_allocation>()};
  return resume_with_helpers(from, helpers);
}

}  // namespace fast
