// The gradient panel of one frame worked out again, with what the screen
// does not keep: each pixel's exact colour before matching (the fixed-point
// interpolation between the four corners) and what was added to it before
// matching (its noise and the error carried to it, after the clamp).
//
//   static GradientReplay replay;
//   replay_gradient(params, start_state, replay);   // reads Palette and the bucket index
//
// The same arithmetic as effects::dither_gradient over the driver's panel
// (x 0..127, y 64..127), on a generator of its own started at the frame's
// state, so nothing of the program's changes: not its generator, not its
// error rows, not video memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"

namespace inspect {

inline constexpr int gradient_width = 128;
inline constexpr int gradient_height = 64;
inline constexpr int gradient_top = 64;  // the panel's first screen row
inline constexpr std::size_t gradient_pixels =
    static_cast<std::size_t>(gradient_width) * gradient_height;

// Red, green, blue in 16.16 fixed point: a level of 63 is 0x3F0000.
using Levels16 = std::array<std::int32_t, 3>;

struct GradientReplay {
  std::array<Levels16, gradient_pixels> exact{};    // before noise and error
  std::array<Levels16, gradient_pixels> carried{};  // added before matching
  std::array<std::uint8_t, gradient_pixels> colour{};
  std::uint32_t end_state = 0;  // the generator after the panel's draws
};

// The panel of the frame with `params` whose draws start at `start_state`;
// Palette, BucketList and BucketEnds must hold the program's set-up.
void replay_gradient(const demo::FrameParams& params, std::uint32_t start_state,
                     GradientReplay& out);

}  // namespace inspect
