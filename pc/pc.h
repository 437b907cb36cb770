// What a program sees of the PC it runs on: the operations a real-mode
// program has (port I/O, block transfers, software interrupts, reads of
// conventional memory, the 64 KiB of video memory at segment 0xA000).
//
// Each backend defines these once: the virtual PC (pc/virtual/) for the
// desktop and the browser, the real hardware (pc/dos/) for DOS. Nothing that
// includes this header can tell which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/registers.h"

namespace pc {

inline constexpr std::uint16_t video_segment = 0xA000;
inline constexpr std::size_t video_memory_bytes = 65536;

std::uint8_t in8(std::uint16_t port);
void out8(std::uint16_t port, std::uint8_t value);
void in_block(std::uint16_t port, std::span<std::uint8_t> bytes);         // rep insb
void out_block(std::uint16_t port, std::span<const std::uint8_t> bytes);  // rep outsb
Registers interrupt(Vector vector, Registers in);
// A call that takes a buffer at ES:BP (the video BIOS's write string): the
// backend makes `es_bp` addressable there for the call.
Registers interrupt(Vector vector, Registers in, std::span<const std::uint8_t> es_bp);
std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset);
std::uint32_t peek32(std::uint16_t segment, std::uint16_t offset);
std::span<std::uint8_t, video_memory_bytes> video_memory();

}  // namespace pc
