// The nearest-colour search, its distance, the bucket numbers and the array
// sort, with arbitrary palettes (levels 0..255, not only 0..63) and colours,
// against plain models: the distance in 64 bits, the nearest entry as the
// first of the smallest distances, the bucket by its bit fields, and the sort
// as a stable sort (the merge sort takes the left element on a tie).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colour/array_sort.h"
#include "colour/colour_index.h"
#include "colour/nearest_colour.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using fuzz::check;

std::int64_t distance_model(int r, int g, int b, const Rgb6& e) {
  const std::int64_t dr = r - e.red, dg = g - e.green, db = b - e.blue;
  return 77 * dr * dr + 150 * dg * dg + 29 * db * db;
}

// Records of `size` bytes ordered by their first byte alone, so that equal
// keys show whether the order of equals is kept.
std::size_t record_size = 1;
int compare_first_byte(const void* a, const void* b) {
  return int{*static_cast<const std::uint8_t*>(a)} - int{*static_cast<const std::uint8_t*>(b)};
}

void check_sort(fuzz::FuzzInput& in) {
  record_size = 1 + in.byte() % 8;
  const std::size_t count = in.byte() % 2 == 0 ? in.byte() % 16 : in.number<std::uint16_t>() % 600;
  std::vector<std::uint8_t> bytes = in.bytes(count * record_size);
  bytes.resize(count * record_size, 0x5A);
  std::vector<std::vector<std::uint8_t>> records;
  for (std::size_t i = 0; i < count; ++i) {
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i * record_size),
                         bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * record_size));
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a[0] < b[0]; });
  colour::merge_sort(bytes.data(), count, record_size, compare_first_byte);
  for (std::size_t i = 0; i < count; ++i) {
    check(std::memcmp(bytes.data() + i * record_size, records[i].data(), record_size) == 0,
          "the merge sort orders as a stable sort does");
  }

  // The bucket build's own words: colour << 8 | hits, more hits first.
  std::vector<std::uint16_t> words(in.byte());
  for (std::uint16_t& w : words) {
    w = in.number<std::uint16_t>();
  }
  std::vector<std::uint16_t> expected = words;
  std::stable_sort(expected.begin(), expected.end(),
                   [](std::uint16_t a, std::uint16_t b) { return (a & 0xFF) > (b & 0xFF); });
  colour::merge_sort(words.data(), words.size(), sizeof words[0], colour::compare_hit_counts);
  check(words == expected, "hit words sort by count, largest first, equals in order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // A palette of its own size on the heap; a short input repeats a few
  // colours, which makes ties.
  std::vector<Rgb6> palette(palette_entries);
  const std::size_t distinct = 1 + in.byte();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (i < distinct) {
      palette[i] = {in.byte(), in.byte(), in.byte()};
    } else {
      palette[i] = palette[i % distinct];
    }
  }

  for (int q = 0; q < 16; ++q) {
    const std::uint8_t r = in.byte(), g = in.byte(), b = in.byte();
    std::int64_t best = INT64_MAX;
    std::size_t best_index = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const std::int64_t d = distance_model(r, g, b, palette[i]);
      check(colour::colour_distance(r, g, b, palette[i]) == d, "the weighted distance");
      check(d < colour::no_distance, "every distance lies below the starting best");
      if (d < best) {
        best = d;
        best_index = i;
      }
    }
    check(colour::nearest_colour_exhaustive(palette.data(), r, g, b) == best_index,
          "the nearest entry, the first of equals");
    const unsigned bucket = ((r >> 3U) & 7U) << 6U | ((g >> 3U) & 7U) << 3U;
    // Blue is not masked: its bits above 5 fall into the green field.
    check(colour::bucket_of(r, g, b) == (bucket | (b >> 3U)), "the bucket number's bit fields");
    check(colour::bucket_of(r, g, b) < colour::bucket_count, "every colour has a bucket");
  }
  check_sort(in);
  return 0;
}
