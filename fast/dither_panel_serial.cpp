// The gradient panel one row at a time. The accumulator of pixel x in row r
// is 5 e(r-1, x) + 3 e(r-1, x+1) + e(r-1, x-1) + 7 e(r, x-1), with zeros
// beyond the panel's edges (dither_panel.cpp); here row r - 1 leaves its
// part of it, the share below, summed for each pixel as its errors come:
// once e(x) is known the share below x - 1 is complete (the pending
// 5 e(x-1) + e(x-2), and 3 e(x)), and x's own part so far is 5 e(x) + e(x-1).
#include <algorithm>
#include <array>

#include "fast/panel.h"
#include "fast/serial_kernels.h"

namespace fast {

namespace {

using Fixed16 = std::int32_t;

constexpr Fixed16 top_level = 0x3FFFFF;
constexpr Fixed16 noise_offset = 0x30000;
constexpr unsigned noise_shift = 13;  // rand_below(0x60000) is the state >> 13
// The share below pixels -1..127, three components each; pixel -1's is
// written and never read.
constexpr int share_stride = 3 * (panel_width + 1);

Fixed16 widened(std::uint8_t level) {
  return Fixed16{level} << 16;
}

}  // namespace

void dither_panel_serial(const demo::FrameParams& p, const std::uint32_t* states, const Tables& t,
                         std::uint8_t* panel, std::size_t stride) {
  std::array<std::array<Fixed16, share_stride>, 2> shares{};
  const std::uint8_t* tl = &p.top_left.red;
  const std::uint8_t* tr = &p.top_right.red;
  const std::uint8_t* bl = &p.bottom_left.red;
  const std::uint8_t* br = &p.bottom_right.red;
  Fixed16 left[3];
  Fixed16 right[3];
  Fixed16 left_step[3];
  Fixed16 right_step[3];
  for (int k = 0; k < 3; ++k) {
    left[k] = widened(tl[k]);
    right[k] = widened(tr[k]);
    left_step[k] = (widened(bl[k]) - left[k]) / panel_height;
    right_step[k] = (widened(br[k]) - right[k]) / panel_height;
  }

  for (int r = 0; r < panel_height; ++r) {
    // This row's share from above, at pixel 0, and the one it leaves below.
    Fixed16* above = shares[static_cast<std::size_t>(r & 1)].data() + 3;
    Fixed16* below = shares[static_cast<std::size_t>((r + 1) & 1)].data();
    // First what does not wait for the pixel to the left: the base colour
    // and the noise, added into the share from above.
    const std::uint32_t* s = states + 3 * panel_width * r;
    Fixed16 base[3];
    Fixed16 step[3];
    for (int k = 0; k < 3; ++k) {
      // The noise's offset taken once a row instead of once a pixel.
      base[k] = left[k] - noise_offset;
      step[k] = (right[k] - left[k]) / panel_width;
      left[k] += left_step[k];
      right[k] += right_step[k];
    }
    for (int x = 0; x < 3 * panel_width; x += 3) {
      for (int k = 0; k < 3; ++k) {
        above[x + k] += base[k] + static_cast<Fixed16>(s[x + k] >> noise_shift);
        base[k] += step[k];
      }
    }
    std::uint8_t* out = panel + static_cast<std::size_t>(r) * stride;
    // below[3 x + k] is pixel x - 1's share (below[0..2], pixel -1's, is
    // never read).
    Fixed16 last[3] = {0, 0, 0};  // e(x-1)
    for (int x = 0; x < panel_width; ++x) {
      Fixed16 v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = std::clamp(above[k] + 7 * last[k], 0, top_level);
      }
      const unsigned bucket = (static_cast<unsigned>(v[0] >> 19) << 6) |
                              (static_cast<unsigned>(v[1] >> 19) << 3) |
                              static_cast<unsigned>(v[2] >> 19);
      const BucketMatch& m = t.first[bucket];
      out[x] = static_cast<std::uint8_t>(m.colour);
      for (int k = 0; k < 3; ++k) {
        const Fixed16 e = (v[k] - m.level[k]) >> 4;
        below[k] += 3 * e;               // pixel x - 1's, now complete
        below[k + 3] = 5 * e + last[k];  // pixel x's, but for 3 e(x+1)
        last[k] = e;
      }
      above += 3;
      below += 3;
    }
  }
}

}  // namespace fast
