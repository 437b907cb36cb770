// The blur window with the palette packed three components to a word and
// the kernel split into a vertical 1-2-1 pass (three rows of packed entries
// kept as they enter) and a horizontal one. Every output is then one lookup
// in the match table, which holds nearest_colour_bucketed for every 6-bit
// colour.
//
// Reading a whole row ahead gives the literal result wherever no read can
// see this call's own output; where it can (blur_reads_own_output), the
// square is worked in the literal order instead.
#include "fast/panel.h"

namespace fast {

namespace {

constexpr int square = 64;
constexpr int dest_x = 256;
constexpr int span = square + 2;  // the ring's columns

// The match of a sum of sixteen packed entries (each field 16 levels over).
inline std::uint8_t match_of(const Tables& t, std::uint32_t sum) {
  const unsigned r = (sum >> 4) & 63;
  const unsigned g = (sum >> 14) & 63;
  const unsigned b = (sum >> 24) & 63;
  return t.set_up->match[match_index(r, g, b)];
}

void pack_row(const Tables& t, const std::uint8_t* src, std::uint32_t* out) {
  for (int x = 0; x < span; ++x) {
    out[x] = t.packed[src[x]];
  }
}

}  // namespace

void blur_square_plain(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                       std::uint8_t* page) {
  if (blur_reads_own_output(blur_x, blur_y)) {
    blur_square_in_order(t, blur_x, blur_y, page);
    return;
  }
  std::uint32_t rows[3][span];
  const std::uint8_t* src = page + (blur_y - 1) * page_width + (blur_x - 1);
  pack_row(t, src, rows[0]);
  pack_row(t, src + page_width, rows[1]);
  for (int y = 0; y < square; ++y) {
    const std::uint32_t* above = rows[y % 3];
    const std::uint32_t* centre = rows[(y + 1) % 3];
    std::uint32_t* below = rows[(y + 2) % 3];
    pack_row(t, src + (y + 2) * page_width, below);
    std::uint32_t column[span];
    for (int x = 0; x < span; ++x) {
      column[x] = above[x] + 2 * centre[x] + below[x];
    }
    std::uint8_t* out = page + y * page_width + dest_x;
    for (int x = 0; x < square; ++x) {
      out[x] = match_of(t, column[x] + 2 * column[x + 1] + column[x + 2]);
    }
  }
}

void blur_square_in_order(const Tables& t, std::uint16_t blur_x, std::uint16_t blur_y,
                          std::uint8_t* page) {
  const auto at = [&](int x, int y) { return t.packed[page[y * page_width + x]]; };
  for (int y = blur_y; y < blur_y + square; ++y) {
    std::uint8_t* out = page + (y - blur_y) * page_width + dest_x;
    // The window as three packed columns, each 1-2-1 down; a column enters
    // once, as the literal window's right column does.
    const auto column = [&](int x) { return at(x, y - 1) + 2 * at(x, y) + at(x, y + 1); };
    std::uint32_t left = column(blur_x - 1);
    std::uint32_t centre = column(blur_x);
    std::uint32_t right = column(blur_x + 1);
    for (int x = blur_x; x < blur_x + square; ++x) {
      out[x - blur_x] = match_of(t, left + 2 * centre + right);
      if (x + 1 == blur_x + square) {
        break;
      }
      left = centre;
      centre = right;
      right = column(x + 2);
    }
  }
}

}  // namespace fast
