// The heat field and the composited panel.
//
// HeatField: 66 rows of 128 heat bytes, row-major. Rows 0..63 are shown (row
// r on screen row 64 + r), row 64 is computed but hidden, row 65 is the noisy
// source; heat rises one row a frame towards row 0 and fades as it climbs.
// The composited panel (x 128..255, y 64..127) is the gradient panel moved
// 128 columns right, each pixel re-coloured through the ShadeTable row that
// its heat and its column's place relative to the band pick.
#pragma once

#include <cstddef>
#include <cstdint>

namespace demo {

inline constexpr std::size_t heat_columns = 128;
inline constexpr std::size_t heat_rows = 66;
inline constexpr std::size_t heat_field_bytes = heat_columns * heat_rows;  // 8448
// The rise pass's last cell reads one byte past the field: the buffer keeps a
// zero byte there.
inline constexpr std::size_t heat_field_allocation = heat_field_bytes + 1;

extern std::uint8_t* HeatField;

// Rows 0..64 cold, the source row random (126 rand32 draws), its two end
// cells 0 and the guard byte 0.
void init_heat_field();
// The source row update (126 rand_below(16) draws), then the rise pass.
void update_heat_field();
// Draws the composited panel; band_low <= band_high, both within 14..114.
void composite_panel(std::int16_t band_low, std::int16_t band_high);

// The ShadeTable row for heat h in column x.
unsigned shade_row_for(unsigned x, unsigned h, std::int16_t band_low, std::int16_t band_high);

}  // namespace demo
