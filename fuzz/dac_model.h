// A model of the VGA DAC for the fuzz targets: 768 six-bit levels, a write
// cursor and a read cursor, each a byte position (entry x 3 + component)
// that moves on by one with every data byte and wraps from entry 255 to 0.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace fuzz {

struct DacModel {
  std::array<std::uint8_t, 768> levels{};
  unsigned write_at = 0;
  unsigned read_at = 0;

  void load(std::span<const std::uint8_t> from) {
    std::transform(from.begin(), from.begin() + 768, levels.begin(),
                   [](std::uint8_t v) { return static_cast<std::uint8_t>(v & 0x3F); });
  }
  void set_write_index(std::uint8_t i) { write_at = 3U * i; }
  void set_read_index(std::uint8_t i) { read_at = 3U * i; }
  [[nodiscard]] std::uint8_t write_index() const { return static_cast<std::uint8_t>(write_at / 3); }
  void write(std::uint8_t v) {
    levels[write_at] = v & 0x3F;
    write_at = (write_at + 1) % 768;
  }
  std::uint8_t read() {
    const std::uint8_t v = levels[read_at];
    read_at = (read_at + 1) % 768;
    return v;
  }
  [[nodiscard]] bool holds(std::span<const std::uint8_t> actual) const {
    return actual.size() == levels.size() &&
           std::equal(levels.begin(), levels.end(), actual.begin());
  }
};

}  // namespace fuzz
