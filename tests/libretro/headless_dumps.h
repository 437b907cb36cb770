// The headless program's dumps, which the core's pictures are held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace libretro_test {

inline constexpr std::size_t dump_pixels = 320 * 200;

// `mode13 --headless --ticks T --frames N --dump`: video memory and DAC.
std::vector<std::uint8_t> headless_dump(std::uint32_t ticks, std::uint64_t frames);

// How many pixels of the core's picture (XRGB8888), narrowed back to 6-bit
// levels, are not the colour the dump's video memory and DAC give; all of
// them when either is not of a whole screen.
std::size_t pixels_unlike(const std::vector<std::uint32_t>& frame,
                          const std::vector<std::uint8_t>& dump);

}  // namespace libretro_test
