// The shade table builder.
//
//   for (const ShadeBand& band : shade_bands) {
//     build_shade_rows(Palette, band.first_row, band.row_count, band.from, band.to);
//   }
//
// A band of rows blends, row by row, between the shades of two endpoints. The
// shade of a colour under an endpoint is a mix, in 256ths, of the colour
// itself (K), its grey level (G) and a tint colour (tint_weight). Every entry
// is also drawn on the screen at x = colour, y = row.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/rgb6.h"

namespace effects {

struct ShadeEndpoint {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  std::uint8_t tint_weight;  // share of the tint colour, in 256ths
  std::uint8_t grey_weight;  // share of what the tint leaves that goes to grey
};

// The weights an endpoint works out to: tint terms, grey weight G and keep
// weight K, with tint_weight + G + K = 256.
struct ShadeWeights {
  std::uint8_t tint_red;
  std::uint8_t tint_green;
  std::uint8_t tint_blue;
  std::uint8_t grey;
  std::int32_t keep;
};

ShadeWeights shade_weights(ShadeEndpoint endpoint);
// The shade of palette colour `colour` under weights `w`.
toolkit::Rgb6 shade_of(const toolkit::Rgb6& colour, const ShadeWeights& w);

// Fills rows first_row .. first_row + row_count - 1 of ShadeTable (rows at or
// past 64 are neither written nor drawn) and draws them.
void build_shade_rows(const toolkit::Rgb6* palette, std::uint8_t first_row, std::uint8_t row_count,
                      ShadeEndpoint from_shade, ShadeEndpoint to_shade);

struct ShadeBand {
  std::uint8_t first_row;
  std::uint8_t row_count;
  ShadeEndpoint from;
  ShadeEndpoint to;
};

// The three ramps of the table, as the composited panel reads them: the fade
// from row 0 (a colour as it is) to fade_last_row (black), and the heat and
// cold ramps of 16 rows each from their first rows on.
inline constexpr std::uint8_t fade_last_row = 31;
inline constexpr std::uint8_t heat_ramp_row = 32;
inline constexpr std::uint8_t cold_ramp_row = 48;

// The seven bands of the table, in the order they are built: the fade to
// black (rows 0..31), the heat ramp through red and yellow (32..47) and the
// cold ramp through blue and cyan (48..63).
inline constexpr std::array<ShadeBand, 7> shade_bands = {{
    {0, fade_last_row + 1, {0, 0, 0, 255, 255}, {0, 0, 0, 0, 0}},
    {heat_ramp_row, 4, {0, 0, 0, 0, 0}, {63, 0, 0, 80, 64}},
    {36, 8, {63, 0, 0, 80, 64}, {63, 63, 0, 160, 64}},
    {44, 4, {63, 63, 0, 160, 64}, {63, 63, 63, 255, 0}},
    {cold_ramp_row, 4, {0, 0, 0, 0, 0}, {0, 0, 63, 80, 64}},
    {52, 8, {0, 0, 63, 80, 64}, {0, 63, 63, 160, 64}},
    {60, 4, {0, 63, 63, 160, 64}, {63, 63, 63, 255, 0}},
}};

}  // namespace effects
