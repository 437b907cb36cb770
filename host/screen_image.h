// The final screen of a run as the files see it: video memory and the DAC.
//
//   dump: 64000 bytes of video memory (offset y * 320 + x), then the DAC's
//         768 6-bit levels, entry 0 red first: 64768 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/ports.h"
#include "pc/video_modes.h"

namespace host {

inline constexpr std::size_t screen_bytes = pc::graphics_bytes;
inline constexpr std::size_t dac_bytes = pc::dac_bytes;
inline constexpr std::size_t dump_bytes = screen_bytes + dac_bytes;

struct ScreenImage {
  std::span<const std::uint8_t> pixels;  // 64000 colour numbers
  std::span<const std::uint8_t> dac;     // 768 levels 0..63
};

// The dump's bytes, video memory first.
void dump_into(const ScreenImage& image, std::span<std::uint8_t, dump_bytes> out);

}  // namespace host
