// The VGA attribute controller.
//
//   port   access  use
//   0x3C0  w       index and value, alternating (the flip-flop picks which)
//   0x3C0  r       the last index byte written
//   0x3C1  r       value of the indexed register
//   0x3DA  r       (input status) puts the flip-flop into the index state
//
//   index  register
//   00-0F  palette registers: text attribute colour -> DAC entry
//   10     mode control (bit 3: blink enable)
//   11     overscan colour
//   12     colour plane enable
//   13     horizontal pixel panning
//   14     colour select
//
// Bit 0x20 of an index byte is the palette-address-source bit: while it is
// clear the controller is being programmed and the display is blanked.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/ports.h"

namespace pc {

class AttributeController {
 public:
  static constexpr std::size_t registers = 0x15;

  enum class FlipFlop : std::uint8_t { index, value };

  void reset_flip_flop() { flip_flop_ = FlipFlop::index; }
  void write(std::uint8_t byte);
  [[nodiscard]] std::uint8_t read_index() const { return index_byte_; }
  [[nodiscard]] std::uint8_t read_value() const;

  [[nodiscard]] FlipFlop flip_flop() const { return flip_flop_; }
  [[nodiscard]] bool display_enabled() const { return (index_byte_ & palette_address_source) != 0; }
  [[nodiscard]] std::uint8_t reg(std::size_t index) const { return registers_.at(index); }

  // What a mode set leaves in the registers; the display is on afterwards.
  void load(std::span<const std::uint8_t, registers> values);

 private:
  std::array<std::uint8_t, registers> registers_{};
  std::uint8_t index_byte_ = palette_address_source;
  FlipFlop flip_flop_ = FlipFlop::index;
};

}  // namespace pc
