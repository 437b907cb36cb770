// What a program offers so that a run can go on from a frame kept on the way
// instead of from boot (host/kept_points.h): its own state at a keyboard
// poll, beyond the machine, and an entry that goes on from it. The
// demonstration's fast path has one (fast/snapshot.h); a program without
// one is made again from boot, as ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

struct ProgramKeeping {
  std::size_t state_bytes = 0;
  // At a keyboard poll, the `frame`th since boot, on the program's thread:
  // its state into `out` (state_bytes). False when there is none to keep.
  bool (*keep)(std::uint64_t frame, std::span<std::uint8_t> out) = nullptr;
  // On the machine put back as it was at that poll: the same poll again,
  // then on as the program would have gone, with up to `helpers` threads.
  // Returns the program's status.
  int (*resume)(std::span<const std::uint8_t> state, unsigned helpers) = nullptr;
};

// How a run keeps its points.
struct Keeping {
  // A point every `spacing` frames.
  static constexpr std::uint64_t default_spacing = 1024;
  // At most this much memory; past it the points far from the frame shown
  // are thinned out. The demonstration's take about 20 KB each, so a run
  // of 3,000,000 frames keeps every one.
  static constexpr std::size_t default_budget_bytes = std::size_t{64} << 20;

  ProgramKeeping program;
  unsigned helpers = 0;
  std::uint64_t spacing = default_spacing;
  std::size_t budget_bytes = default_budget_bytes;
};

}  // namespace host
