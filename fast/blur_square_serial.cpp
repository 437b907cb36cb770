// The blur window as blur_square.cpp draws it, for the serial kernels: each
// output row's column sums worked out straight from the page's three rows
// (read, as there, before the row is written), then the sums across, with
// the match table's place taken once a call rather than once a pixel.
#include "fast/panel.h"
#include "fast/serial_kernels.h"

namespace fast {

namespace {

constexpr int square = 64;
constexpr int dest_x = 256;
constexpr int span = square + 2;  // the ring's columns

}  // namespace

void blur_square_serial(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                        std::uint8_t* page) {
  if (blur_reads_own_output(blur_x, blur_y)) {
    blur_square_in_order(t, blur_x, blur_y, page);
    return;
  }
  const std::uint32_t* packed = t.packed.data();
  const std::uint8_t* match = t.set_up->match.data();
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  std::uint32_t column[span];
  for (int y = 0; y < square; ++y, src += page_width) {
    for (int x = 0; x < span; ++x) {
      column[x] =
          packed[src[x]] + 2 * packed[src[x + page_width]] + packed[src[x + 2 * page_width]];
    }
    std::uint8_t* out = page + y * page_width + dest_x;
    std::uint32_t left = column[0];
    std::uint32_t centre = column[1];
    for (int x = 0; x < square; ++x) {
      const std::uint32_t right = column[x + 2];
      // A sum of sixteen entries, each field sixteen levels over.
      const std::uint32_t sum = left + 2 * centre + right;
      out[x] = match[match_index((sum >> 4) & 63, (sum >> 14) & 63, (sum >> 24) & 63)];
      left = centre;
      centre = right;
    }
  }
}

}  // namespace fast
