// The colour-cube bucket index, built for an arbitrary palette (levels
// 0..255) within an arbitrary capacity, then asked. Checked against the
// samples themselves: every bucket lists the winners of its 64 sample points,
// most hits first and each once; all of them while the list has room, and
// otherwise at least the most-hit one.
// The lookups are checked against a scan of the bucket's list, and the
// progress strip against the last sample of each odd bucket.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour_index.h"
#include "colour/nearest_colour.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using fuzz::check;

struct Hits {
  std::array<int, 256> count{};
  int winners = 0;
  std::uint8_t last = 0;  // the winner of the last sample point
};

// The nearest entries of bucket (i, j, k)'s 64 sample points.
Hits sample(const Rgb6* palette, unsigned i, unsigned j, unsigned k) {
  Hits h;
  for (unsigned r = 8 * i; r < 8 * i + 8; r += 2) {
    for (unsigned g = 8 * j; g < 8 * j + 8; g += 2) {
      for (unsigned b = 8 * k; b < 8 * k + 8; b += 2) {
        h.last = colour::nearest_colour_exhaustive(palette, static_cast<std::uint8_t>(r),
                                                   static_cast<std::uint8_t>(g),
                                                   static_cast<std::uint8_t>(b));
        if (h.count[h.last]++ == 0) {
          ++h.winners;
        }
      }
    }
  }
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  std::vector<Rgb6> palette(palette_entries);
  const std::size_t distinct = 1 + in.byte();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = i < distinct ? Rgb6{in.byte(), in.byte(), in.byte()} : palette[i % distinct];
  }
  const auto asked = in.flag() ? std::size_t{in.number<std::uint16_t>()} : in.number<std::size_t>();
  const std::size_t capacity =
      std::clamp(asked, colour::bucket_count, colour::bucket_list_capacity);

  // The buffers exactly as large as the capacity the build may fill, and a
  // page for its progress strip, all on the heap.
  std::vector<std::uint8_t> list(capacity);
  std::vector<std::uint16_t> ends(colour::bucket_count);
  std::vector<std::uint8_t> page(toolkit::page_bytes, 0);
  toolkit::set_video_mode_page(1, toolkit::Page{page.data(), toolkit::page_bytes});
  colour::BucketList = list.data();
  colour::BucketEnds = ends.data();
  colour::build_colour_index_within(palette.data(), asked);

  // Every bucket is checked for what its list alone shows; the samples, as
  // costly as the build itself, are taken again for a few buckets the input
  // picks, and for the first and the last.
  const std::size_t total = ends[colour::bucket_count - 1];
  check(total <= capacity, "the list stays within its capacity");
  std::vector<bool> sampled(colour::bucket_count, false);
  sampled[0] = sampled[colour::bucket_count - 1] = true;
  for (int i = 0; i < 6; ++i) {
    sampled[in.number<std::uint16_t>() % colour::bucket_count] = true;
  }
  for (unsigned n = 0; n < colour::bucket_count; ++n) {
    const std::size_t start = n == 0 ? 0 : ends[n - 1];
    const std::size_t end = ends[n];
    check(start < end && end - start <= 64, "every bucket has 1 to 64 candidates");
    std::array<bool, 256> seen{};
    for (std::size_t p = start; p < end; ++p) {
      check(!seen[list[p]], "a candidate is listed once in its bucket");
      seen[list[p]] = true;
    }
    if (!sampled[n]) {
      continue;
    }
    const Hits hits = sample(palette.data(), n >> 6, (n >> 3) & 7, n & 7);
    check(end - start <= static_cast<std::size_t>(hits.winners),
          "no bucket lists more than its winners");
    if (total < capacity) {
      check(end - start == static_cast<std::size_t>(hits.winners),
            "while the list has room, every winner is listed");
    }
    int previous_hits = 64;
    for (std::size_t p = start; p < end; ++p) {
      const int count = hits.count[list[p]];
      check(count > 0, "a candidate won a sample point of its bucket");
      check(count <= previous_hits, "candidates by hits, most first");
      previous_hits = count;
    }
    const int most = *std::max_element(hits.count.begin(), hits.count.end());
    check(hits.count[list[start]] == most, "the first candidate is a most-hit one");
    if ((n & 1) != 0) {
      const unsigned x = 32 * (n >> 6) + 4 * ((n >> 3) & 7) + (n & 7) / 2;
      check(page[x] == hits.last, "the strip shows each odd bucket's last sample");
    }
  }
  check(std::all_of(page.begin() + toolkit::screen_width, page.end(),
                    [](std::uint8_t p) { return p == 0; }),
        "the build draws on row 0 alone");

  for (int q = 0; q < 64 && !in.empty(); ++q) {
    const std::uint8_t r = in.byte(), g = in.byte(), b = in.byte();
    const std::uint16_t n = colour::bucket_of(r, g, b);
    const std::size_t start = n == 0 ? 0 : ends[n - 1];
    std::int32_t best = colour::no_distance;
    std::uint8_t expected = 0;
    for (std::size_t p = ends[n]; p-- > start;) {
      // From the end backwards, so that the first of equals is kept.
      const std::int32_t d = colour::colour_distance(r, g, b, palette[list[p]]);
      if (d <= best) {
        best = d;
        expected = list[p];
      }
    }
    check(colour::nearest_colour_bucketed(palette.data(), r, g, b) == expected,
          "the bucketed lookup: the nearest candidate, the first of equals");
    check(colour::nearest_colour_fast(palette.data(), r, g, b) == list[start],
          "the fast lookup: the bucket's first candidate");
  }
  toolkit::set_video_mode(1);
  colour::BucketList = nullptr;
  colour::BucketEnds = nullptr;
  return 0;
}
