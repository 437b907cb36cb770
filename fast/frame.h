// One frame of the fast path: the same bytes, generator state and heat
// field as demo::draw_frame, from the tables of the fast path.
//
//   fast::draw_frame(demo::compute_frame_params(clock), tables, chosen_kernels());
#pragma once

#include "demo/frame_params.h"
#include "fast/kernels.h"
#include "fast/tables.h"

namespace fast {

// Works on the program's generator, its HeatField and the draw page.
void draw_frame(const demo::FrameParams& p, const Tables& t, const Kernels& k);

// The part of a frame after its gradient panel: the heat field (its source
// row from `heat_states`, the frame's 126 accepted heat draws), the
// composited panel and the blur window.
void finish_frame(const demo::FrameParams& p, const std::uint32_t* heat_states, const Tables& t,
                  const Kernels& k);
// Its last part alone: the blur window.
void blur_frame(const demo::FrameParams& p, const Tables& t, const Kernels& k);

}  // namespace fast
