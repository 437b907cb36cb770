// The heat field's two steps. The rise pass reads only cells at or after
// the one it writes, and the cell itself before writing it, so a row may be
// worked out whole into a scratch row and stored: every value it reads is
// still as the pass found it.
#include <cstring>

#include "demo/heat_field.h"
#include "fast/panel.h"

namespace fast {

namespace {
constexpr std::size_t columns = demo::heat_columns;
constexpr std::size_t risen_rows = 65;  // rows 0..64; row 65 is the source
constexpr std::size_t source_row = 65 * columns;
constexpr unsigned gain = 12;
constexpr unsigned decay_mask = 31;
constexpr unsigned heat_shift = 27;  // rand_below(16) is the state >> 27
}  // namespace

void update_source_row(std::uint8_t* field, const std::uint32_t* states) {
  // In place and ascending, the left neighbour new and the right one old.
  unsigned left = field[source_row];
  for (std::size_t i = source_row + 1; i < source_row + columns - 1; ++i) {
    const unsigned s = left + 2U * field[i] + field[i + 1];
    left = static_cast<std::uint8_t>((s >> 2) + (*states++ >> heat_shift) - 4);
    field[i] = static_cast<std::uint8_t>(left);
  }
}

void rise_heat_plain(std::uint8_t* field) {
  std::uint8_t risen[columns];
  for (std::size_t r = 0; r < risen_rows; ++r) {
    const std::uint8_t* f = field + r * columns;
    for (std::size_t c = 0; c < columns; ++c) {
      const unsigned s = unsigned{f[c]} + f[c + 127] + f[c + 128] + f[c + 129];
      const auto v = static_cast<std::uint8_t>((s >> 2) + gain);
      const unsigned d = f[c + 128] & decay_mask;
      risen[c] = v >= d ? static_cast<std::uint8_t>(v - d) : std::uint8_t{0};
    }
    std::memcpy(field + r * columns, risen, columns);
  }
}

}  // namespace fast
