#include "host/desktop/video/apng_chunks.h"

#include <zlib.h>

namespace host {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
  }
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8U));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data, not the length.
  const auto* covered = out.data() + type_at;
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, covered, out.size() - type_at);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// APNG 1.0, fcTL: sequence, width, height, x offset, y offset, delay
// numerator, denominator, dispose op, blend op.
std::vector<std::uint8_t> frame_control_data(const FrameControl& control) {
  std::vector<std::uint8_t> data;
  put_u32(data, control.sequence);
  put_u32(data, control.width);
  put_u32(data, control.height);
  put_u32(data, control.left);
  put_u32(data, control.top);
  put_u16(data, control.delay_num);
  put_u16(data, control.delay_den);
  data.push_back(0);  // APNG_DISPOSE_OP_NONE
  data.push_back(0);  // APNG_BLEND_OP_SOURCE
  return data;
}

}  // namespace host
