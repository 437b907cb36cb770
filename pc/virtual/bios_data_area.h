// The BIOS data area's memory (its map: pc/bios_data.h).
#pragma once

#include <array>
#include <cstdint>

#include "pc/bios_data.h"

namespace pc {

class BiosDataArea {
 public:
  static constexpr std::size_t bytes = 256;

  // What the BIOS leaves there once it has booted, with the tick count given.
  void boot(std::uint32_t tick_count);

  [[nodiscard]] std::uint8_t read8(std::uint16_t offset) const;
  [[nodiscard]] std::uint16_t read16(std::uint16_t offset) const;
  [[nodiscard]] std::uint32_t read32(std::uint16_t offset) const;
  void write8(std::uint16_t offset, std::uint8_t value);
  void write16(std::uint16_t offset, std::uint16_t value);
  void write32(std::uint16_t offset, std::uint32_t value);

 private:
  std::array<std::uint8_t, bytes> bytes_{};
};

}  // namespace pc
