// The demonstration on the fast path: demo::main's set-up in the same order,
// the same draws of the generator, the same palette loaded into the
// adapter, the same screen, and each frame the same bytes, with the keyboard
// polled once a frame through poll_scancode.
//
//   int status = fast::main();       // in place of demo::main()
#pragma once

namespace fast {

// 0 after Escape, as demo::main. The buffers are the fast path's own,
// program-wide storage, so there is nothing to run out of.
int main();
// The same with up to `helpers` threads beside the program's own drawing
// coming frames' gradients (fast/pipeline.h); the same bytes whatever the
// number. Builds without threads ignore it.
int main_with_helpers(unsigned helpers);

}  // namespace fast
