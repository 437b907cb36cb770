// The chunks of an animated PNG, laid out as the PNG and APNG formats give
// them: a 4-byte length, the type, the data, the CRC of type and data, all
// numbers big-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appends a big-endian number to `out`.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value);

// Appends one whole chunk of `type` with `data` to `out`.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data);

// fcTL: where a frame goes and how long it shows (delay_num / delay_den s);
// disposal "none", blending "source": the frame replaces what was there.
struct FrameControl {
  std::uint32_t sequence = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint16_t delay_num = 1;
  std::uint16_t delay_den = 70;
};
[[nodiscard]] std::vector<std::uint8_t> frame_control_data(const FrameControl& control);

}  // namespace host
