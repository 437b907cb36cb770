// The rise pass of the heat field in place, cell after cell, as the literal
// procedure goes: each cell reads only itself and cells after it, which are
// still as the pass found them (heat_rise.cpp works whole rows into a
// scratch row instead, for the vectors; here that would only add a copy).
#include "demo/heat_field.h"
#include "fast/serial_kernels.h"

namespace fast {

namespace {
constexpr std::size_t columns = demo::heat_columns;
constexpr std::size_t risen_cells = 65 * columns;  // rows 0..64; row 65 is the source
constexpr unsigned gain = 12;
constexpr unsigned decay_mask = 31;
}  // namespace

void rise_heat_serial(std::uint8_t* field) {
  for (std::size_t c = 0; c < risen_cells; ++c) {
    const unsigned s = unsigned{field[c]} + field[c + 127] + field[c + 128] + field[c + 129];
    const auto v = static_cast<std::uint8_t>((s >> 2) + gain);
    const unsigned d = field[c + 128] & decay_mask;
    field[c] = v >= d ? static_cast<std::uint8_t>(v - d) : std::uint8_t{0};
  }
}

}  // namespace fast
