// Weighted nearest-colour search over the whole palette.
//
//   std::uint8_t c = nearest_colour_exhaustive(palette, 0, 0, 0);
//
// Distance: 77 dr^2 + 150 dg^2 + 29 db^2 (the integer luma weights, summing
// to 256). The first of equally near entries wins; an exact match ends the
// search at once.
#pragma once

#include <cstdint>

#include "toolkit/rgb6.h"

namespace colour {

// Larger than any distance the formula can give: the first entry examined
// always becomes the best so far.
inline constexpr std::int32_t no_distance = 0x40000000;

std::int32_t colour_distance(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             const toolkit::Rgb6& entry);

// The colour number of the entry of `palette` (256 entries) nearest to
// (r, g, b).
std::uint8_t nearest_colour_exhaustive(const toolkit::Rgb6* palette, std::uint8_t r, std::uint8_t g,
                                       std::uint8_t b);

}  // namespace colour
