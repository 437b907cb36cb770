/*
 * Keeps the palette levels and two separate cursors, so reading data back does not disturb a write
 * in progress. Setting an index restarts its cursor at red; each data byte then moves it on.
 */
#include "pc/virtual/vga_dac.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t level_mask = 0x3F;

// Moves an (entry, component) cursor on by one byte.
void step(std::uint8_t& entry, std::uint8_t& component) {
  if (++component == 3) {
    component = 0;
    ++entry;  // wraps from 255 to 0
  }
}
}  // namespace

void VgaDac::reset() {
  *this = VgaDac{};
}

void VgaDac::set_write_index(std::uint8_t index) {
  write_entry_ = index;
  write_component_ = 0;
}

void VgaDac::set_read_index(std::uint8_t index) {
  read_entry_ = index;
  read_component_ = 0;
}

void VgaDac::write_data(std::uint8_t value) {
  // Entry 2, component 1 is byte 7. After byte 767 the cursor is back at byte 0, so the index
  // stays in range.
  levels_[std::size_t{write_entry_} * 3 + write_component_] = value & level_mask;
  step(write_entry_, write_component_);
}

std::uint8_t VgaDac::read_data() {
  const std::uint8_t value = levels_[std::size_t{read_entry_} * 3 + read_component_];
  step(read_entry_, read_component_);
  return value;
}

void VgaDac::load(std::span<const std::uint8_t> levels) {
  // A shorter span leaves the remaining entries as they were.
  const std::size_t n = std::min(levels.size(), levels_.size());
  for (std::size_t i = 0; i < n; ++i) {
    levels_[i] = levels[i] & level_mask;
  }
}

}  // namespace pc
