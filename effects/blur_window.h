// The blur window.
//
//   blur_window(blur_x, blur_y, blur_x + 64, blur_y + 64, 256, 0);
//
// Blurs the screen rectangle x0..x1-1, y0..y1-1 with the 3 x 3 kernel
// 1 2 1 / 2 4 2 / 1 2 1 (sixteenths) in colour space, averaging the Palette
// colours of the pixels, and draws the result, matched with
// nearest_colour_bucketed, with its top-left corner at (dest_x, dest_y).
// Reads and writes interleave: each output pixel is written before the next
// reads, so where source and destination overlap a read sees this call's
// earlier output. Reads off the page give 0; writes off it are dropped, and
// the outputs that would land there are not worked out at all.
#pragma once

#include <cstdint>

namespace effects {

void blur_window(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                 std::uint16_t dest_x, std::uint16_t dest_y);

}  // namespace effects
