// The frame loop with the gradients of coming frames drawn on other threads.
//
// A frame's draws do not depend on the picture, and its gradient panel
// depends only on its frame clock and the generator's state at its start.
// So helper threads take the coming frames in turn: each draws its frame's
// states (and hands the state after them, with the next clock, to whoever
// takes the next frame), then dithers the panel into a slot of its own.
// The program's thread takes the slots in frame order, and finishes each
// frame on the screen (panel, heat field, composited panel, blur window)
// before it polls the keyboard. The bytes are those of the one-thread loop,
// whatever the number of helpers.
#pragma once

#include "fast/kernels.h"
#include "fast/tables.h"

namespace fast {

// Frames from `clock` on until poll_scancode reports Escape, with up to
// `helpers` helper threads (fewer if the system gives fewer); with none,
// the one-thread loop.
void run_frames(float clock, const Tables& t, const Kernels& k, unsigned helpers);

}  // namespace fast
