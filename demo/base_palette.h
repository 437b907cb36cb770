// The base palette: two interleaved 5 x 5 x 5 colour cubes (levels 0, 16, 32,
// 48, 63 and 0, 8, 24, 40, 56) and six very dark entries, the entry nearest
// to black made black, sorted by hue, saturation and lightness and loaded
// into the adapter.
#pragma once

#include "toolkit/rgb6.h"

namespace demo {

// Fills, sorts and loads the 256 entries of `palette`.
void build_base_palette(toolkit::Rgb6* palette);

// Steps 1..5 alone: the palette before it is sorted and loaded.
void fill_base_palette(toolkit::Rgb6* palette);

}  // namespace demo
