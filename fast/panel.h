// The per-frame kernels of the fast path, over the driver's fixed places:
//
//   gradient panel    x 0..127,   y 64..127   (dither_panel)
//   heat field        66 rows of 128          (rise_heat)
//   composited panel  x 128..255, y 64..127   (composite_panel)
//   blur window       x 256..319, y 0..63     (blur_square)
//
// Each kernel gives the same bytes as the literal procedure it stands for
// (dither_gradient, the rise pass of update_heat_field, composite_panel,
// blur_window) on the same input. Every kernel has a plain version here and
// may have vector versions of the same signature (see kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/frame_params.h"
#include "fast/tables.h"
#include "toolkit/vga.h"

namespace fast {

inline constexpr int panel_width = 128;
inline constexpr int panel_height = 64;
inline constexpr int panel_y = 64;
inline constexpr int page_width = toolkit::screen_width;
inline constexpr int gradient_draws = 3 * panel_width * panel_height;  // 24576
inline constexpr int heat_draws = 126;
// rand_below(0x60000) and rand_below(16) accept below these.
inline constexpr std::uint32_t gradient_top = 0xC0000000;
inline constexpr std::uint32_t heat_top = 0x80000000;

// The gradient panel of `p`'s corners, its noise from `states` (the 24576
// accepted states of the frame's gradient draws), into `panel` (its top-left
// pixel; rows `stride` bytes apart).
using DitherPanel = void (*)(const demo::FrameParams& p, const std::uint32_t* states,
                             const Tables& t, std::uint8_t* panel, std::size_t stride);
// The rise pass over `field` (8448 bytes and the zero byte after them).
using RiseHeat = void (*)(std::uint8_t* field);
// The composited panel from the gradient panel at `panel` (its top-left
// pixel; rows `stride` bytes apart), drawn 128 columns to its right, through
// `shade` (followed by at least three readable bytes).
using CompositePanel = void (*)(const std::uint8_t* field, const std::uint8_t* shade,
                                std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                                std::size_t stride);
// blur_window(blur_x, blur_y, blur_x + 64, blur_y + 64, 256, 0) on `page`.
using BlurSquare = void (*)(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                            std::uint8_t* page);

void dither_panel_plain(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                        std::uint8_t* panel, std::size_t stride);
void rise_heat_plain(std::uint8_t* field);
void composite_panel_plain(const std::uint8_t* field, const std::uint8_t* shade,
                           std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                           std::size_t stride);
void blur_square_plain(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                       std::uint8_t* page);

// The source row update of update_heat_field, its noise from `states` (the
// 126 accepted states of the frame's heat draws).
void update_source_row(std::uint8_t* field, const std::uint32_t* states);

// Where the blur square's ring reaches into the part of the window this
// call has already written (blur_y = 1, blur_x 192..254): a read there sees
// this call's output, so those frames keep the literal order.
constexpr bool blur_reads_own_output(std::uint16_t blur_x, std::uint16_t blur_y) {
  return blur_y == 1 && blur_x >= 192 && blur_x <= 254;
}
// The driver's range: the square with its ring on the page.
constexpr bool blur_in_range(std::uint16_t blur_x, std::uint16_t blur_y) {
  return blur_x >= 1 && blur_x <= 255 && blur_y >= 1 && blur_y <= 135;
}
// Where the square, ring included (x blur_x - 1 .. blur_x + 64, y blur_y - 1
// .. blur_y + 64), stays out of the window (x 256..319, y 0..63): every
// other pixel it reads is the frame's own panels or what set-up left, which
// no frame changes, so such a blur does not depend on the frames before.
// Elsewhere it reads what the last frame's blur left in the window.
constexpr bool blur_reads_nothing_earlier(std::uint16_t blur_x, std::uint16_t blur_y) {
  return blur_in_range(blur_x, blur_y) && (blur_x < 192 || blur_y > 64);
}
// blur_square in the literal order (each output written before the next
// reads), with the tables' matches: for the frames above.
void blur_square_in_order(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                          std::uint8_t* page);

}  // namespace fast
