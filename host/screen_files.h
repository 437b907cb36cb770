// The files a run writes from the final screen: the raw dump and the indexed
// PNG screenshot.
//
//   dump: 64000 bytes of video memory (offset y * 320 + x), then the DAC's
//         768 6-bit levels, entry 0 red first: 64768 bytes.
//   PNG:  320 x 200, 8-bit indexed, the DAC widened to 8 bits as the palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/output_file.h"

namespace host {

inline constexpr std::size_t screen_bytes = 64000;
inline constexpr std::size_t dac_bytes = 768;
inline constexpr std::size_t dump_bytes = screen_bytes + dac_bytes;

struct ScreenImage {
  std::span<const std::uint8_t> pixels;  // 64000 colour numbers
  std::span<const std::uint8_t> dac;     // 768 levels 0..63
};

// Write into an open OutputFile; false when writing failed.
bool write_dump(OutputFile& file, const ScreenImage& image);
bool write_png(OutputFile& file, const ScreenImage& image);

}  // namespace host
