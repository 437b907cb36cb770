// A frame of the fast path's run kept, and the run made to go on from it.
//
// At a keyboard poll, what the demonstration's coming frames depend on
// beyond the machine is small: the frame clock of the next frame, the
// generator's state and the heat field. The set-up tables are the same in
// every run, and the pipeline's own state (its slots, the helpers' copies)
// is made afresh from these whenever a run of frames starts. So
//
//   std::array<std::uint8_t, fast::kept_frame_bytes> kept;
//   fast::keep_frame(polls, kept);        // at the poll: after `polls` polls
//   ...                                   // later, the machine as it was then
//   fast::resume(kept, helpers);          // the same poll again, then frames
//
// gives the frames a straight run gives after that poll, byte for byte,
// whatever the number of helpers either time (the machine's state is the
// caller's: pc/virtual/machine_state.h, host/kept_points.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "demo/heat_field.h"

namespace fast {

// The frame's number (keyboard polls since boot), the next frame's clock,
// the generator's state, the heat field.
inline constexpr std::size_t kept_frame_bytes = 8 + 4 + 4 + demo::heat_field_allocation;

// At a keyboard poll of fast::main or fast::resume, the `frame`th since boot:
// the state in `out`. False, and nothing kept, when no run of the fast path
// is under way, or when it could not be gone on from (a build that has no
// set-up tables of its own before its first set-up).
bool keep_frame(std::uint64_t frame, std::span<std::uint8_t, kept_frame_bytes> out);

// Goes on from a kept frame, on the machine put back as it was at that poll:
// the program-wide buffers filled from the set-up tables (nothing asked of
// the machine), the heat field and the generator as kept, then the same
// poll again and the frames after it until Escape, with up to `helpers`
// threads (fast/pipeline.h). Returns 0, as fast::main.
int resume(std::span<const std::uint8_t, kept_frame_bytes> kept, unsigned helpers);

// The frame clock of the run under way, followed frame by frame without
// asking the run: it starts at `clock` after `frame` polls, and the poll
// after each frame adds 1.0 as the frame loop does. Alive while the run is.
class KeptClock {
 public:
  KeptClock(float clock, std::uint64_t frame);
  KeptClock(const KeptClock&) = delete;
  KeptClock& operator=(const KeptClock&) = delete;
  ~KeptClock();
};

}  // namespace fast
