/*
 * Takes port bytes as index and value in turn, and keeps the whole index byte because its bit 5
 * also switches the display.
 */
#include "pc/virtual/attribute_controller.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t index_mask = 0x1F;
}

void AttributeController::write(std::uint8_t byte) {
  if (flip_flop_ == FlipFlop::index) {
    index_byte_ = byte;
    flip_flop_ = FlipFlop::value;
    return;
  }
  // Indices 0x15..0x1F select no register; a value written there is lost.
  const std::size_t index = index_byte_ & index_mask;
  if (index < registers) {
    // With 0x30 then 0x08 written, the index is 0x30 & 0x1F = 0x10 and the display bit stays set.
    registers_[index] = byte;
  }
  flip_flop_ = FlipFlop::index;
}

std::uint8_t AttributeController::read_value() const {
  const std::size_t index = index_byte_ & index_mask;
  return index < registers ? registers_[index] : std::uint8_t{0};
}

void AttributeController::load(std::span<const std::uint8_t, registers> values) {
  std::copy(values.begin(), values.end(), registers_.begin());
  index_byte_ = palette_address_source;
  flip_flop_ = FlipFlop::index;
}

}  // namespace pc
