// The image effects with any rectangles and endpoints, over a page of
// arbitrary pixels, with the program's own palette and bucket index.
//
//   blur_window       against a plain blur that takes each of the nine pixels
//                     of every neighbourhood as it was when the sliding
//                     window read it (off the page: colour 0), and writes
//                     each output (off the page: dropped) at once
//   build_shade_rows  against the endpoints' weights, shades and row blends
//                     worked out as written, for any palette levels; rows
//                     from 64 on are neither stored nor drawn
//   dither_gradient   writes inside its rectangle only, only colours that the
//                     fast lookup gives, and draws three bounded random
//                     numbers a pixel; a width outside 1..320 or a height of
//                     0 changes nothing
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "effects/dither_gradient.h"
#include "effects/shade_table.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using fuzz::check;
using Page = std::vector<std::uint8_t>;

constexpr int width = toolkit::screen_width;
constexpr int height = toolkit::screen_height;

// The program's tables, built once: the base palette and its index.
struct Tables {
  std::vector<Rgb6> palette = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint8_t> bucket_list = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<std::uint16_t> bucket_ends = std::vector<std::uint16_t>(colour::bucket_count);
  std::vector<std::uint8_t> shade_table = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::array<bool, 256> fast_answers{};  // the colours nearest_colour_fast can give

  Tables() {
    toolkit::set_video_mode(1);
    demo::build_base_palette(palette.data());
    colour::BucketList = bucket_list.data();
    colour::BucketEnds = bucket_ends.data();
    colour::build_colour_index(palette.data());
    effects::Palette = palette.data();
    effects::ShadeTable = shade_table.data();
    for (std::size_t n = 0; n < colour::bucket_count; ++n) {
      fast_answers[bucket_list[n == 0 ? 0 : bucket_ends[n - 1]]] = true;
    }
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

bool on_page(long x, long y) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

// A rectangle coordinate: around the page mostly, anywhere sometimes.
std::uint16_t any_u16(fuzz::FuzzInput& in) {
  return in.byte() % 4 == 0 ? in.number<std::uint16_t>()
                            : static_cast<std::uint16_t>(in.number<std::uint16_t>() % 400);
}

// The blur as its reads are timed: a row starts by reading columns x0 - 1 ..
// x0 + 1, and column c from x0 + 2 on is read once output c - 2 of the row
// is written. A read sees every earlier row's outputs and this row's outputs
// up to that moment; the model keeps the row's overwritten pixels to answer
// for any moment.
void blur_model(Page& page, long x0, long y0, long x1, long y1, long dest_x, long dest_y) {
  const Rgb6* palette = effects::Palette;
  // Outputs off the page are dropped and reads change nothing, so only the
  // source pixels whose output lands on the page need working out; a small
  // rectangle is worked out whole all the same.
  const bool whole = (x1 - x0) * (y1 - y0) <= (1 << 16);
  const long last_y = whole ? y1 : std::min(y1, y0 - dest_y + height);
  const long last_x = whole ? x1 : std::min(x1, x0 - dest_x + width);
  static constexpr int weight[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  // For the current row: the output index that overwrote a pixel, and what
  // the pixel held before.
  std::vector<long> written_by(toolkit::page_bytes, -1);
  std::vector<std::uint8_t> old(toolkit::page_bytes);
  std::vector<std::size_t> touched;
  const auto read_after = [&](long x, long y, long last_output) -> std::uint8_t {
    if (!on_page(x, y)) {
      return 0;
    }
    const auto at = static_cast<std::size_t>(y * width + x);
    return written_by[at] >= 0 && written_by[at] > last_output ? old[at] : page[at];
  };
  for (long y = y0; y < last_y; ++y) {
    for (const std::size_t at : touched) {
      written_by[at] = -1;
    }
    touched.clear();
    for (long x = x0; x < last_x; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const long column = x + dx;
          const long read_when = column <= x0 + 1 ? x0 - 1 : column - 2;
          const Rgb6& e = palette[read_after(column, y + dy, read_when)];
          const auto w = static_cast<unsigned>(weight[dy + 1][dx + 1]);
          sum[0] += w * e.red;
          sum[1] += w * e.green;
          sum[2] += w * e.blue;
        }
      }
      const std::uint8_t c = colour::nearest_colour_bucketed(
          palette, static_cast<std::uint8_t>(sum[0] >> 4), static_cast<std::uint8_t>(sum[1] >> 4),
          static_cast<std::uint8_t>(sum[2] >> 4));
      const long out_x = dest_x + x - x0;
      const long out_y = dest_y + y - y0;
      if (on_page(out_x, out_y)) {
        const auto at = static_cast<std::size_t>(out_y * width + out_x);
        written_by[at] = x;
        old[at] = page[at];
        touched.push_back(at);
        page[at] = c;
      }
    }
  }
}

effects::ShadeEndpoint any_endpoint(fuzz::FuzzInput& in) {
  return {in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
}

// One component of an endpoint's shade of a colour, held in a byte.
struct Weights {
  int tint[3];
  int grey;
  int keep;
};

Weights weights_of(const effects::ShadeEndpoint& e) {
  Weights w{};
  w.tint[0] = (e.red * e.tint_weight) >> 8;
  w.tint[1] = (e.green * e.tint_weight) >> 8;
  w.tint[2] = (e.blue * e.tint_weight) >> 8;
  w.grey = ((256 - e.tint_weight) * e.grey_weight) >> 8;
  w.keep = 256 - e.tint_weight - w.grey;
  check(w.keep >= 1 && w.keep <= 256, "the keep weight is 1..256");
  return w;
}

void check_shade(fuzz::FuzzInput& in, Page& page) {
  std::vector<Rgb6> own(palette_entries);
  const bool program_palette = in.flag();
  for (Rgb6& e : own) {
    e = program_palette ? Rgb6{} : Rgb6{in.byte(), in.byte(), in.byte()};
  }
  const Rgb6* palette = program_palette ? effects::Palette : own.data();
  const std::uint8_t first_row = in.flag() ? in.byte() % 70 : in.byte();
  const std::uint8_t row_count = in.flag() ? in.byte() % 70 : in.byte();
  const effects::ShadeEndpoint from = any_endpoint(in);
  const effects::ShadeEndpoint to = any_endpoint(in);

  std::vector<std::uint8_t>& table = tables().shade_table;
  std::fill(table.begin(), table.end(), std::uint8_t{0xA5});
  Page expected_page = page;
  std::vector<std::uint8_t> expected_table = table;
  const Weights wf = weights_of(from);
  const Weights ws = weights_of(to);
  for (int c = 0; c < 256; ++c) {
    const Rgb6& e = palette[c];
    const int level[3] = {e.red, e.green, e.blue};
    const int luma = 77 * e.red + 150 * e.green + 29 * e.blue;
    int f[3];
    int s[3];
    for (int k = 0; k < 3; ++k) {
      f[k] = (((level[k] * wf.keep) >> 8) + ((luma * wf.grey) >> 16) + wf.tint[k]) & 0xFF;
      s[k] = (((level[k] * ws.keep) >> 8) + ((luma * ws.grey) >> 16) + ws.tint[k]) & 0xFF;
    }
    for (int j = 0; j < row_count; ++j) {
      const int row = first_row + j;
      if (row >= 64) {
        break;
      }
      std::uint8_t blended[3];
      for (int k = 0; k < 3; ++k) {
        blended[k] = static_cast<std::uint8_t>((f[k] * (row_count - j) + s[k] * j) / row_count);
      }
      const std::uint8_t colour =
          colour::nearest_colour_bucketed(palette, blended[0], blended[1], blended[2]);
      expected_table[static_cast<std::size_t>(row * 256 + c)] = colour;
      expected_page[static_cast<std::size_t>(row * width + c)] = colour;
    }
  }
  effects::build_shade_rows(palette, first_row, row_count, from, to);
  check(table == expected_table, "the shade table holds the band's blends, matched");
  check(page == expected_page, "each entry is drawn at (colour, row), and nothing else");
}

void check_gradient(fuzz::FuzzInput& in, Page& page) {
  const std::uint16_t x0 = any_u16(in), y0 = any_u16(in), x1 = any_u16(in), y1 = any_u16(in);
  const Rgb6 corners[4] = {{in.byte(), in.byte(), in.byte()},
                           {in.byte(), in.byte(), in.byte()},
                           {in.byte(), in.byte(), in.byte()},
                           {in.byte(), in.byte(), in.byte()}};
  toolkit::seed_random(in.number<std::uint32_t>());
  const std::uint32_t state = toolkit::random_state();
  const Page before = page;
  effects::dither_gradient(x0, y0, x1, y1, &corners[0], &corners[1], &corners[2], &corners[3]);
  const std::uint32_t after = toolkit::random_state();

  const long w = long{x1} - x0;
  const long h = long{y1} - y0;
  if (w < 1 || w > width || h < 1) {
    check(page == before && after == state, "an empty or too wide rectangle changes nothing");
    return;
  }
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y * width + x);
      if (x >= x0 && x < x1 && y >= y0 && y < y1) {
        check(tables().fast_answers[page[at]], "every pixel is a colour of the fast lookup");
      } else {
        check(page[at] == before[at], "nothing outside the rectangle changes");
      }
    }
  }
  if (w * h <= (1 << 14)) {
    toolkit::seed_random(state);
    for (long i = 0; i < 3 * w * h; ++i) {
      toolkit::rand_below(0x60000);
    }
    check(toolkit::random_state() == after, "three noise draws a pixel");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tables();
  fuzz::FuzzInput in(data, size);
  // A page of arbitrary colours from a seed, on the heap at its exact size.
  Page page(toolkit::page_bytes);
  std::uint32_t seed = in.number<std::uint32_t>();
  const std::uint8_t colours = in.byte();
  for (std::uint8_t& p : page) {
    seed = seed * 1103515245U + 12345U;
    p = static_cast<std::uint8_t>(colours == 0 ? seed >> 24 : (seed >> 24) % colours);
  }
  toolkit::set_video_mode_page(1, toolkit::Page{page.data(), toolkit::page_bytes});

  for (int op = 0; op < 4 && !in.empty(); ++op) {
    switch (in.byte() % 3) {
      case 0: {
        const std::uint16_t x0 = any_u16(in), y0 = any_u16(in), x1 = any_u16(in), y1 = any_u16(in),
                            dest_x = any_u16(in), dest_y = any_u16(in);
        Page expected = page;
        blur_model(expected, x0, y0, x1, y1, dest_x, dest_y);
        effects::blur_window(x0, y0, x1, y1, dest_x, dest_y);
        check(page == expected, "the blur equals the plain blur, read and write order included");
        break;
      }
      case 1: check_shade(in, page); break;
      default: check_gradient(in, page); break;
    }
  }
  toolkit::set_video_mode(1);
  return 0;
}
