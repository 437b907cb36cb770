// The final screen of a run as the files see it: video memory and the DAC.
//
//   dump: 64000 bytes of video memory (offset y * 320 + x), then the DAC's
//         768 6-bit levels, entry 0 red first: 64768 bytes.
//   dump of a text screen: its cells (80 x 25, or 80 x 50, a character and
//         an attribute each, row by row), then the DAC: 4768 or 8768 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pc/ports.h"
#include "pc/video_modes.h"

namespace host {

inline constexpr std::size_t screen_bytes = pc::graphics_bytes;
inline constexpr std::size_t dac_bytes = pc::dac_bytes;
inline constexpr std::size_t dump_bytes = screen_bytes + dac_bytes;

struct ScreenImage {
  std::span<const std::uint8_t> pixels;  // width x height colour numbers
  std::span<const std::uint8_t> dac;     // 768 levels 0..63
  int width = pc::graphics_width;
  int height = pc::graphics_height;
  // A text screen: its cells, and the picture drawn from them (which
  // `pixels` shows).
  std::span<const std::uint8_t> text_cells{};
  std::shared_ptr<const std::vector<std::uint8_t>> drawn{};
};

// The dump's bytes, video memory first.
void dump_into(const ScreenImage& image, std::span<std::uint8_t, dump_bytes> out);

// The dump's bytes whatever the screen shows: a text screen's are its cells
// and the DAC.
[[nodiscard]] std::vector<std::uint8_t> dump_bytes_of(const ScreenImage& image);

}  // namespace host
