#include "host/screen_image.h"

#include <algorithm>

namespace host {

void dump_into(const ScreenImage& image, std::span<std::uint8_t, dump_bytes> out) {
  std::copy_n(image.pixels.begin(), screen_bytes, out.begin());
  std::copy_n(image.dac.begin(), dac_bytes, out.begin() + screen_bytes);
}

}  // namespace host
