/*
 * Builds a table of likely matches for each cell of the colour cube and answers lookups from it.
 * The build runs the exhaustive search at a bucket's 64 sample points, counts the winners, sorts
 * them by count, appends them to BucketList and records the running total in BucketEnds. A lookup
 * turns the colour into a bucket number and reads only the stretch between two neighbouring ends.
 * The index belongs to one palette and must be rebuilt when that palette changes.
 */
#include "colour/colour_index.h"

#include <algorithm>
#include <array>

#include "colour/array_sort.h"
#include "colour/nearest_colour.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace colour {

std::uint8_t* BucketList = nullptr;
std::uint16_t* BucketEnds = nullptr;

namespace {

constexpr unsigned bucket_levels = 8;
constexpr unsigned sample_step = 2;
constexpr unsigned samples_per_axis = 4;

std::uint8_t hits_of(std::uint16_t word) {
  return static_cast<std::uint8_t>(word & 0xFF);
}

// Where bucket n's candidates lie in BucketList; the ends are clamped so that
// even an index that was never built cannot send a lookup outside the list.
struct Range {
  std::size_t start;
  std::size_t end;
};

// The range is half-open: ends of 5 for bucket n - 1 and 9 for bucket n give places 5 to 8.
Range bucket_range(std::uint16_t n) {
  const std::size_t end = std::min<std::size_t>(BucketEnds[n], bucket_list_capacity);
  const std::size_t start = n == 0 ? 0 : std::min<std::size_t>(BucketEnds[n - 1], end);
  return {start, end};
}

// The hit table of one bucket after its 64 samples; returns the colour of the
// last sample, (r0 + 6, g0 + 6, b0 + 6).
std::uint8_t sample_bucket(const Rgb6* palette, unsigned r0, unsigned g0, unsigned b0,
                           std::array<std::uint16_t, palette_entries>& hits) {
  // Sorting the previous bucket shuffled the words, so each gets its colour and a zero count
  // afresh.
  for (unsigned c = 0; c < palette_entries; ++c) {
    hits[c] = static_cast<std::uint16_t>(c << 8);
  }
  std::uint8_t winner = 0;
  for (unsigned i = 0; i < samples_per_axis; ++i) {
    for (unsigned j = 0; j < samples_per_axis; ++j) {
      for (unsigned k = 0; k < samples_per_axis; ++k) {
        winner = nearest_colour_exhaustive(palette, static_cast<std::uint8_t>(r0 + sample_step * i),
                                           static_cast<std::uint8_t>(g0 + sample_step * j),
                                           static_cast<std::uint8_t>(b0 + sample_step * k));
        ++hits[winner];  // the count never carries into the colour byte
      }
    }
  }
  return winner;
}

}  // namespace

// For (20, 40, 10) the parts are 128, 40 and 1, giving bucket 169. No byte values give more than
// 511, so the result always fits BucketEnds.
std::uint16_t bucket_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>(((r & 0x38U) << 3) | (g & 0x38U) | (b >> 3U));
}

// Subtracting a's count from b's puts larger counts first. Equal counts return 0, and the stable
// merge then keeps the lower colour number in front.
int compare_hit_counts(const void* a, const void* b) {
  const auto wa = *static_cast<const std::uint16_t*>(a);
  const auto wb = *static_cast<const std::uint16_t*>(b);
  return int{hits_of(wb)} - int{hits_of(wa)};
}

void build_colour_index_within(const Rgb6* palette, std::size_t capacity) {
  // Fewer than 512 places would make the unsigned room below wrap; more than 4096 would overrun
  // BucketList.
  capacity = std::clamp(capacity, bucket_count, bucket_list_capacity);
  std::array<std::uint16_t, palette_entries> hits{};
  std::size_t total = 0;
  for (unsigned r0 = 0; r0 < 64; r0 += bucket_levels) {
    for (unsigned g0 = 0; g0 < 64; g0 += bucket_levels) {
      for (unsigned b0 = 0; b0 < 64; b0 += bucket_levels) {
        const std::uint8_t last = sample_bucket(palette, r0, g0, b0, hits);
        toolkit::put_pixel(static_cast<int>(4 * r0 + g0 / 2 + b0 / 16), 0, last);
        merge_sort(hits.data(), hits.size(), sizeof hits[0], compare_hit_counts);

        const std::uint16_t n =
            bucket_of(static_cast<std::uint8_t>(r0), static_cast<std::uint8_t>(g0),
                      static_cast<std::uint8_t>(b0));
        // Leave one place for every bucket still to come.
        const std::size_t room = capacity - total - (bucket_count - 1 - n);
        // The room is at least 1: with capacity 512 and n entries stored it is 512 - n - (511 - n)
        // = 1. The 64 samples always yield a winner, so no bucket stays empty.
        for (std::size_t i = 0; i < room && hits_of(hits[i]) != 0; ++i) {
          BucketList[total++] = static_cast<std::uint8_t>(hits[i] >> 8);
        }
        BucketEnds[n] = static_cast<std::uint16_t>(total);
      }
    }
  }
}

void build_colour_index(const Rgb6* palette) {
  build_colour_index_within(palette, bucket_list_capacity);
}

std::uint8_t nearest_colour_bucketed(const Rgb6* palette, std::uint8_t r, std::uint8_t g,
                                     std::uint8_t b) {
  const Range range = bucket_range(bucket_of(r, g, b));
  std::int32_t best_distance = no_distance;
  std::uint8_t best = 0;
  for (std::size_t p = range.start; p < range.end; ++p) {
    const std::uint8_t c = BucketList[p];
    const std::int32_t d = colour_distance(r, g, b, palette[c]);
    if (d == 0) {
      return c;
    }
    // A tie keeps the candidate listed earlier, which need not be the lower colour number that the
    // exhaustive search would pick.
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

std::uint8_t nearest_colour_fast(const Rgb6* /*palette*/, std::uint8_t r, std::uint8_t g,
                                 std::uint8_t b) {
  const Range range = bucket_range(bucket_of(r, g, b));
  return range.start < bucket_list_capacity ? BucketList[range.start] : std::uint8_t{0};
}

}  // namespace colour
