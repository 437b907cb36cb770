// The composited panel, its columns split at the band limits once a frame
// instead of compared at every pixel: columns up to band_low take the heat
// ramp, then up to band_high the fade, from band_high on the cold ramp (the
// limits compared as unsigned 16-bit values, as the literal rule does).
#include <algorithm>

#include "effects/shade_table.h"
#include "fast/panel.h"

namespace fast {

void composite_panel_plain(const std::uint8_t* field, const std::uint8_t* shade,
                           std::int16_t band_low, std::int16_t band_high, std::uint8_t* panel,
                           std::size_t stride) {
  const unsigned low = static_cast<std::uint16_t>(band_low);
  const unsigned high = static_cast<std::uint16_t>(band_high);
  const unsigned width = panel_width;
  const unsigned heat_end = std::min(low + 1, width);
  const unsigned cold_start = std::clamp(high, heat_end, width);
  for (int r = 0; r < panel_height; ++r) {
    const std::uint8_t* h = field + r * panel_width;
    const std::uint8_t* src = panel + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = panel + static_cast<std::size_t>(r) * stride + panel_width;
    for (unsigned x = 0; x < heat_end; ++x) {
      dst[x] = shade[(unsigned{effects::heat_ramp_row} + (h[x] >> 4)) * 256 + src[x]];
    }
    for (unsigned x = heat_end; x < cold_start; ++x) {
      dst[x] = shade[(unsigned{effects::fade_last_row} - (h[x] >> 3)) * 256 + src[x]];
    }
    for (unsigned x = cold_start; x < width; ++x) {
      dst[x] = shade[(unsigned{effects::cold_ramp_row} + (h[x] >> 4)) * 256 + src[x]];
    }
  }
}

}  // namespace fast
