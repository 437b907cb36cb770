// The frame loop with coming frames drawn on other threads.
//
// A frame's draws do not depend on the picture; its gradient panel depends
// only on its frame clock and the generator's state at its start, its heat
// field only on the draws and the heat field before, and its composited
// panel on those two. So helper threads take the coming frames in turn:
// each works out where its frame's draws end (from counts of accepted
// states that the frames before worked out ahead, block by block, storing
// no states) and hands that state and the clock on to whoever takes the
// next frame, then draws the states, dithers the gradient panel, moves the
// heat field on in its turn and composites, on a screen of its slot's own.
// Its blur window too, where the square stays out of the window (x
// 256..319, y 0..63): everything else it reads is the frame's panels or
// what set-up left, which no frame changes. The program's thread takes the
// slots in frame order, puts them on the screen, draws the other blur
// windows (which read the last frame's) and polls the keyboard; while it
// waits long, or beside a single helper, it draws coming frames itself. The
// bytes are those of the one-thread loop, whatever the number of helpers.
#pragma once

#include "fast/kernels.h"
#include "fast/tables.h"

namespace fast {

// Frames from `clock` on until poll_scancode reports Escape, with up to
// `helpers` helper threads (fewer if the system gives fewer); with none,
// the one-thread loop.
void run_frames(float clock, const Tables& t, const Kernels& k, unsigned helpers);

}  // namespace fast
