// The demonstration's fast path as a program that keeps its frames
// (fast/snapshot.h), in the runner's terms (program_keeping.h). Header only:
// whoever includes it links the fast path.
#pragma once

#include <cstdint>
#include <span>

#include "fast/snapshot.h"
#include "host/program_keeping.h"

namespace host {

inline const ProgramKeeping fast_keeping{
    .state_bytes = fast::kept_frame_bytes,
    .keep =
        [](std::uint64_t frame, std::span<std::uint8_t> out) {
          return out.size() == fast::kept_frame_bytes &&
                 fast::keep_frame(frame, out.first<fast::kept_frame_bytes>());
        },
    .resume =
        [](std::span<const std::uint8_t> state, unsigned helpers) {
          return fast::resume(state.first<fast::kept_frame_bytes>(), helpers);
        }};

}  // namespace host
