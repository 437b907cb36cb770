// The frame loop with the gradients of coming frames drawn on other threads.
//
// A frame's draws do not depend on the picture; its gradient panel depends
// only on its frame clock and the generator's state at its start, its heat
// field only on the draws and the heat field before, and its composited
// panel on those two. So helper threads take the coming frames in turn:
// each draws its frame's states and moves the heat field on (handing the
// state, the clock and the heat field to whoever takes the next frame),
// then dithers and composites the two panels into a slot of its own. The
// program's thread takes the slots in frame order, puts the panels on the
// screen and draws the blur window, which reads the screen, before it polls
// the keyboard; while it waits it draws coming frames itself. The bytes are
// those of the one-thread loop, whatever the number of helpers.
#pragma once

#include "fast/kernels.h"
#include "fast/tables.h"

namespace fast {

// Frames from `clock` on until poll_scancode reports Escape, with up to
// `helpers` helper threads (fewer if the system gives fewer); with none,
// the one-thread loop.
void run_frames(float clock, const Tables& t, const Kernels& k, unsigned helpers);

}  // namespace fast
