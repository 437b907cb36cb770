/*
 * Holds the BIOS data area as plain bytes: the 16-bit and 32-bit accesses are built from the 8-bit
 * ones, low byte first, so the layout is little-endian on a host of either byte order.
 */
#include "pc/virtual/bios_data_area.h"

namespace pc {

namespace {
// Offsets wrap within the area, as 8-bit offsets would: no access leaves it.
std::size_t at(std::uint16_t offset) {
  return offset % BiosDataArea::bytes;
}
}  // namespace

void BiosDataArea::boot(std::uint32_t tick_count) {
  // The clearing has to come first, since it would wipe the values set below; equal head and tail
  // make the keyboard buffer empty.
  bytes_.fill(0);
  write16(bda::keyboard_head, bda::keyboard_buffer);
  write16(bda::keyboard_tail, bda::keyboard_buffer);
  write16(bda::keyboard_start_pointer, bda::keyboard_buffer);
  write16(bda::keyboard_end_pointer, bda::keyboard_buffer_end);
  write8(bda::video_mode, 0x03);
  write16(bda::text_columns, 80);
  write32(bda::tick_count, tick_count);
}

std::uint8_t BiosDataArea::read8(std::uint16_t offset) const {
  return bytes_[at(offset)];
}

std::uint16_t BiosDataArea::read16(std::uint16_t offset) const {
  // Each byte wraps on its own, so a word read at 0xFF takes its high byte from offset 0.
  return static_cast<std::uint16_t>(read8(offset) | read8(static_cast<std::uint16_t>(offset + 1))
                                                        << 8);
}

std::uint32_t BiosDataArea::read32(std::uint16_t offset) const {
  return read16(offset) | std::uint32_t{read16(static_cast<std::uint16_t>(offset + 2))} << 16;
}

void BiosDataArea::write8(std::uint16_t offset, std::uint8_t value) {
  bytes_[at(offset)] = value;
}

void BiosDataArea::write16(std::uint16_t offset, std::uint16_t value) {
  write8(offset, static_cast<std::uint8_t>(value));
  write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

void BiosDataArea::write32(std::uint16_t offset, std::uint32_t value) {
  write16(offset, static_cast<std::uint16_t>(value));
  write16(static_cast<std::uint16_t>(offset + 2), static_cast<std::uint16_t>(value >> 16));
}

}  // namespace pc
