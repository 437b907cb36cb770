// The register set that a software interrupt takes and returns.
#pragma once

#include <cstdint>

namespace pc {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t flags = 0;

  static constexpr std::uint16_t zero_flag = 0x0040;

  [[nodiscard]] constexpr std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  [[nodiscard]] constexpr std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  [[nodiscard]] constexpr bool zf() const { return (flags & zero_flag) != 0; }

  bool operator==(const Registers&) const = default;
};

// The software interrupts a program calls.
enum class Vector : std::uint8_t {
  video_bios = 0x10,
  keyboard_bios = 0x16,
  mouse_driver = 0x33,
};

}  // namespace pc
