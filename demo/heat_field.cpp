#include "demo/heat_field.h"

#include <cstring>

#include "effects/buffers.h"
#include "effects/shade_table.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace demo {

std::uint8_t* HeatField = nullptr;

namespace {

constexpr std::size_t source_row = 65 * heat_columns;               // 8320
constexpr std::size_t source_last = source_row + heat_columns - 1;  // 8447
constexpr unsigned gain = 12;
constexpr unsigned decay_mask = 31;
constexpr unsigned panel_x = 128;
constexpr unsigned panel_y = 64;
constexpr unsigned panel_rows = 64;

}  // namespace

void init_heat_field() {
  std::memset(HeatField, 0, source_row);
  for (std::size_t i = source_row + 1; i < source_last; ++i) {
    HeatField[i] = static_cast<std::uint8_t>(toolkit::rand32());
  }
  HeatField[source_last] = 0;
  HeatField[source_row] = 0;
  HeatField[heat_field_bytes] = 0;
}

void update_heat_field() {
  std::uint8_t* field = HeatField;
  // In place and ascending: the left neighbour is already new, the right one
  // still old. No clamping: the result wraps modulo 256.
  for (std::size_t i = source_row + 1; i < source_last; ++i) {
    const unsigned s = unsigned{field[i - 1]} + 2U * field[i] + field[i + 1];
    field[i] = static_cast<std::uint8_t>((s >> 2) + toolkit::rand_below(16) - 4);
  }
  // Every read lies at i or above and field[i] is read before it is written,
  // so one ascending walk sees only values from before the pass.
  for (std::size_t i = 0; i < source_row; ++i) {
    const unsigned s = unsigned{field[i]} + field[i + 127] + field[i + 128] + field[i + 129];
    const auto v = static_cast<std::uint8_t>((s >> 2) + gain);  // an 8-bit addition
    const unsigned d = field[i + 128] & decay_mask;
    field[i] = v >= d ? static_cast<std::uint8_t>(v - d) : std::uint8_t{0};
  }
}

unsigned shade_row_for(unsigned x, unsigned h, std::int16_t band_low, std::int16_t band_high) {
  // The limits compare as unsigned 16-bit values.
  if (x <= static_cast<std::uint16_t>(band_low)) {
    return effects::heat_ramp_row + (h >> 4);
  }
  if (x >= static_cast<std::uint16_t>(band_high)) {
    return effects::cold_ramp_row + (h >> 4);
  }
  return effects::fade_last_row - (h >> 3);
}

void composite_panel(std::int16_t band_low, std::int16_t band_high) {
  for (unsigned r = 0; r < panel_rows; ++r) {
    const int y = static_cast<int>(panel_y + r);
    for (unsigned x = 0; x < heat_columns; ++x) {
      const unsigned h = HeatField[r * heat_columns + x];
      const auto c = static_cast<unsigned>(toolkit::get_pixel(static_cast<int>(x), y));
      const unsigned row = shade_row_for(x, h, band_low, band_high);
      toolkit::put_pixel(static_cast<int>(panel_x + x), y, effects::ShadeTable[row * 256 + c]);
    }
  }
}

}  // namespace demo
