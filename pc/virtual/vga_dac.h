// The VGA DAC: 256 colour entries of three 6-bit levels.
//
//   port   access  register
//   0x3C7  w       read index: the entry the next data reads start at
//   0x3C8  rw      write index: the entry the next data writes start at
//   0x3C9  rw      data: red, green, blue of one entry, then the next
//
// The index moves on after every third data byte and wraps from 255 to 0.
// Only the low 6 bits of a written byte are kept.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/ports.h"

namespace pc {

class VgaDac {
 public:
  static constexpr std::size_t entries = dac_entries;
  static constexpr std::size_t bytes = dac_bytes;

  void reset();

  void set_write_index(std::uint8_t index);
  void set_read_index(std::uint8_t index);
  [[nodiscard]] std::uint8_t write_index() const { return write_entry_; }
  void write_data(std::uint8_t value);
  std::uint8_t read_data();

  // The 768 levels, entry 0 red first, for front ends and tests.
  [[nodiscard]] std::span<const std::uint8_t, bytes> levels() const { return levels_; }
  // Loads levels directly, as the BIOS does at a mode set.
  void load(std::span<const std::uint8_t> levels);

 private:
  std::array<std::uint8_t, bytes> levels_{};
  std::uint8_t write_entry_ = 0;
  std::uint8_t write_component_ = 0;
  std::uint8_t read_entry_ = 0;
  std::uint8_t read_component_ = 0;
};

}  // namespace pc
