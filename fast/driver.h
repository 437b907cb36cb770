// The demonstration on the fast path: demo::main's set-up in the same order,
// the same draws of the generator, the same palette loaded into the
// adapter, the same screen, and each frame the same bytes, with the keyboard
// polled once a frame through poll_scancode.
//
//   int status = fast::main();       // in place of demo::main()
#pragma once

#include <cstdint>
#include <span>

#include "demo/heat_field.h"

namespace fast {

// 0 after Escape, as demo::main. The buffers are the fast path's own,
// program-wide storage, so there is nothing to run out of.
int main();
// The same with up to `helpers` threads beside the program's own drawing
// coming frames' gradients (fast/pipeline.h); the same bytes whatever the
// number. Builds without threads ignore it.
int main_with_helpers(unsigned helpers);

// Where a run goes on from (fast/snapshot.h): after `frame` polls since
// boot, the next frame's clock, the generator's state, the heat field.
struct ResumedFrame {
  std::uint64_t frame = 0;
  float clock = 0.0F;
  std::uint32_t generator = 0;
  std::span<const std::uint8_t, demo::heat_field_allocation> heat;
};
// The run from there, on the machine as it was at that poll: the buffers
// filled from the set-up tables (nothing asked of the machine), the poll
// again, then the frames after it. 0 after Escape.
int resume_with_helpers(const ResumedFrame& from, unsigned helpers);

}  // namespace fast
