// Kernels for a processor that runs one instruction after another with few
// registers (the 386 and 486 of the DOS edition): the same bytes as the
// plain kernels, in fewer instructions where there is no latency to hide.
//
//   gradient   one row at a time, left to right; the errors' share for the
//              row below summed as they come (5 e(x) + 3 e(x+1) + e(x-1)
//              complete once e(x+1) is known), so a pixel reads one value a
//              component from the row above instead of three
//   draws      one state at a time, multiplied on in a register, instead of
//              eight lanes kept in memory
//   heat       the rise pass in place, with no scratch row to copy back
//   blur       each row's column sums straight from the page's bytes, the
//              match table's place taken once a call
//
// The composited panel is the plain kernels' (kernels.cpp: serial_kernels()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"
#include "fast/tables.h"

namespace fast {

void dither_panel_serial(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                         std::uint8_t* panel, std::size_t stride);

void rise_heat_serial(std::uint8_t* field);

void blur_square_serial(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                        std::uint8_t* page);

std::uint32_t draw_states_serial(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                 std::size_t count);

}  // namespace fast
