// The inspector's views of one frame, each a small picture, drawn from what
// the demonstration keeps in its program-wide buffers and from the machine.
//
//   palette           the DAC, 16 x 16 swatches of 8 x 8 in colour-number order
//   colour-index      the 512 buckets as eight 8 x 8 slices (one a red eighth:
//                     rows green, columns blue), each cell as light as its
//                     candidate count is of the largest
//   shade-table       64 rows x 256 colours through the DAC, a strip on the
//                     left marking the fade, heat and cold rows
//   heat-field        128 x 66 cells as a heat map, the strip on the left
//                     marking row 64 (hidden) and row 65 (the source)
//   frame-parameters  the screen with the band limits drawn over the
//                     composited panel and the blur square's source ringed,
//                     and under it the four corner colours
//   gradient          the gradient panel's exact colours before matching, the
//                     dithered panel on the screen, and what was added to each
//                     pixel before matching (mid grey: nothing; 16 steps a level)
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "demo/frame_params.h"
#include "inspect/gradient_replay.h"
#include "inspect/picture.h"

namespace inspect {

enum class View : std::uint8_t {
  palette,
  colour_index,
  shade_table,
  heat_field,
  frame_parameters,
  gradient,
};
inline constexpr std::size_t view_count = 6;
inline constexpr std::array<View, view_count> all_views = {
    View::palette,    View::colour_index,     View::shade_table,
    View::heat_field, View::frame_parameters, View::gradient};

struct ViewShape {
  const char* name;  // also the file's: palette.png
  int width;
  int height;
};
[[nodiscard]] ViewShape view_shape(View view);

// What a frame's views are drawn from. The spans and pointers are the
// machine's and the program's own buffers, read and never written.
struct Sources {
  std::span<const std::uint8_t> screen;  // 64000 colour numbers
  std::span<const std::uint8_t> dac;     // 768 levels
  const std::uint8_t* bucket_list = nullptr;
  const std::uint16_t* bucket_ends = nullptr;
  const std::uint8_t* shade_table = nullptr;
  const std::uint8_t* heat_field = nullptr;
  demo::FrameParams params{};
  const GradientReplay* gradient = nullptr;
};

// Draws `view` into `out` (made view_shape's size).
void draw_view(View view, const Sources& sources, Picture& out);

// Where the layouts put things, for the window's pointer and the tests.
inline constexpr int swatch_size = 8;
inline constexpr int bucket_cell = 4;
inline constexpr int slice_gap = 4;
inline constexpr int strip_width = 4;  // the rows' marks, then a column of gap
inline constexpr int panel_gap = 4;

// The candidate count of bucket n (0..511).
[[nodiscard]] int bucket_size(const std::uint16_t* bucket_ends, int n);

// The colours of the marks.
inline constexpr Rgb8 fade_mark = {128, 128, 128};
inline constexpr Rgb8 heat_mark = {255, 96, 0};
inline constexpr Rgb8 cold_mark = {0, 128, 255};
inline constexpr Rgb8 hidden_mark = {160, 160, 160};
inline constexpr Rgb8 source_mark = {255, 200, 0};
inline constexpr Rgb8 band_line = {255, 0, 255};
inline constexpr Rgb8 blur_ring = {0, 255, 0};

// A heat value as the heat map shows it: black, red, yellow, white.
[[nodiscard]] Rgb8 heat_colour(std::uint8_t heat);
// A 16.16 level (0..0x3FFFFF) as an 8-bit level, rounded.
[[nodiscard]] std::uint8_t exact_level(std::int32_t level16);
// What was added to a level, as mid grey plus 16 steps a level, clamped.
[[nodiscard]] std::uint8_t carried_level(std::int32_t carried16);

}  // namespace inspect
