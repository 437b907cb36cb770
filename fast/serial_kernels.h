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
//
// The other steps are the plain kernels' (kernels.cpp: serial_kernels()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"
#include "fast/tables.h"

namespace fast {

void dither_panel_serial(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                         std::uint8_t* panel, std::size_t stride);

std::uint32_t draw_states_serial(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                 std::size_t count);

}  // namespace fast
