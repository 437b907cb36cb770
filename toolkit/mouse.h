// The mouse, in screen columns of the 320 x 200 mode: horizontal values are
// halved on the way in from the driver and doubled on the way out to it.
//
//   if (mouse_init() == 0) {
//     std::uint16_t x, y;
//     std::uint16_t buttons = mouse_read(x, y);   // bit 0 left, 1 right, 2 middle
//   }
#pragma once

#include <cstdint>

namespace toolkit {

// 0 when a mouse is ready (pointer hidden, sensitivity 32, 32, threshold 16);
// otherwise not 0 (1 when there is no mouse), and nothing else was asked.
std::uint16_t mouse_init();
// The button word; the position goes into x_out, y_out.
std::uint16_t mouse_read(std::uint16_t& x_out, std::uint16_t& y_out);
void mouse_move_to(std::uint16_t x, std::uint16_t y);
// Presses (releases) of `button` (0 left, 1 right, 2 middle) since the last
// such call, which the driver then clears; where the last one was.
std::uint16_t mouse_presses(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out);
std::uint16_t mouse_releases(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out);
// Confines the pointer to columns left..right and rows top..bottom.
void mouse_set_window(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                      std::uint16_t bottom);
void mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical,
                           std::uint16_t threshold);

}  // namespace toolkit
