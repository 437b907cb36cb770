// The demonstration's entry point.
//
// Set-up: seed the generator from the BIOS tick count, switch to mode 0x13,
// allocate the five program-wide buffers, start the heat field, build and
// load the base palette, build the colour index and the shade table, start
// the frame clock at a random value. Then frame after frame until the last
// byte from the keyboard is Escape's make code: the gradient panel, the heat
// field, the composited panel, the blur window.
#pragma once

#include <cstddef>

#include "demo/frame_params.h"

namespace demo {

inline constexpr int exit_escape = 0;
inline constexpr int exit_out_of_memory = 1;

// Runs the demonstration; 0 after Escape, exit_out_of_memory when a buffer
// cannot be had (nothing drawn, the display left in mode 0x13).
int main();

// One frame, after set-up: the gradient panel, the heat field, the
// composited panel, the blur window.
void draw_frame(const FrameParams& params);

// Where the driver gets its buffers and gives them back: std::malloc and
// std::free unless a test plugs in a pair that fails or keeps count. Either
// member left null stands for the default.
struct Allocator {
  void* (*allocate)(std::size_t bytes) = nullptr;
  void (*release)(void* buffer) = nullptr;
};
void set_allocator(const Allocator& allocator);

}  // namespace demo
