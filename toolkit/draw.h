// Drawing primitives on the draw page.
//
//   draw_line(0, 0, 10, 3, 15);       // 11 pixels, start to end
//   draw_circle(160, 100, 50, 4);     // outline, radius 50
//   fill_rect(-3, -2, 10, 10, 2);     // clipped: columns 1..7, rows 0..7
//
// A line or circle may lie anywhere in int coordinates: it is clipped to the
// page, which gets exactly the pixels that the whole figure has there, and it
// costs no more than its part on the page (one off the page returns at once).
#pragma once

#include <cstdint>

namespace toolkit {

// Every pixel from the start point to the end point, both included.
void draw_line(int start_x, int start_y, int end_x, int end_y, int colour);
// The outline of a circle; only the low 8 bits of the radius count, and a
// radius of 0 draws nothing.
void draw_circle(int centre_x, int centre_y, int radius, int colour);
// Fills columns x + 1 .. x + width and rows y .. y + height - 1, clipped so
// that no column past 319 and no row past 198 is filled.
void fill_rect(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height,
               int colour);

}  // namespace toolkit
