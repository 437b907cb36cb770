/*
 * Lays a screen out as one run of bytes, the picture or the text cells first and the DAC's levels
 * after them.
 */
#include "host/screen_image.h"

#include <algorithm>

namespace host {

std::vector<std::uint8_t> dump_bytes_of(const ScreenImage& image) {
  if (image.text_cells.empty()) {
    std::vector<std::uint8_t> bytes(dump_bytes);
    dump_into(image, std::span<std::uint8_t, dump_bytes>(bytes));
    return bytes;
  }
  std::vector<std::uint8_t> bytes(image.text_cells.begin(), image.text_cells.end());
  bytes.insert(bytes.end(), image.dac.begin(), image.dac.begin() + dac_bytes);
  return bytes;
}

void dump_into(const ScreenImage& image, std::span<std::uint8_t, dump_bytes> out) {
  // copy_n checks no lengths, so pixels must hold at least 64000 bytes and dac 768.
  std::copy_n(image.pixels.begin(), screen_bytes, out.begin());
  std::copy_n(image.dac.begin(), dac_bytes, out.begin() + screen_bytes);
}

}  // namespace host
