// Test helpers for the colour-cube bucket index: its two program-wide
// buffers, owned by a test, and indexes laid out by hand.
//
//   IndexBuffers buffers;                  // BucketList, BucketEnds point here
//   colour::build_colour_index(palette);   // or index_exact_colours(palette)
//   ...                                    // both pointers are nullptr again
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "colour/colour_index.h"
#include "toolkit/rgb6.h"

namespace colour_test {

// The list (`list_capacity` candidates, then `guard_bytes` bytes set to
// `guard_value`, so a write past the capacity shows) and the 512 ends,
// allocated the way the program allocates them: not cleared.
class IndexBuffers {
 public:
  static constexpr std::uint8_t guard_value = 0xA5;

  explicit IndexBuffers(std::size_t list_capacity = colour::bucket_list_capacity,
                        std::size_t guard_bytes = 0)
      : list_(list_capacity + guard_bytes, 0xEE), ends_(colour::bucket_count, 0xEEEE),
        capacity_(list_capacity) {
    for (std::size_t i = list_capacity; i < list_.size(); ++i) {
      list_[i] = guard_value;
    }
    colour::BucketList = list_.data();
    colour::BucketEnds = ends_.data();
  }
  IndexBuffers(const IndexBuffers&) = delete;
  IndexBuffers& operator=(const IndexBuffers&) = delete;
  ~IndexBuffers() {
    colour::BucketList = nullptr;
    colour::BucketEnds = nullptr;
  }

  [[nodiscard]] bool guard_intact() const {
    for (std::size_t i = capacity_; i < list_.size(); ++i) {
      if (list_[i] != guard_value) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::uint8_t> list_;
  std::vector<std::uint16_t> ends_;
  std::size_t capacity_;
};

// The candidates of bucket n in the current index.
inline std::span<const std::uint8_t> candidates(std::uint16_t n) {
  const std::size_t start = n == 0 ? 0 : colour::BucketEnds[n - 1];
  const std::size_t end = colour::BucketEnds[n];
  return {colour::BucketList + start, end - start};
}

// Lays out an index by hand: bucket n's candidates are `candidates_of(n)`,
// in that order. The list must have room for all of them.
inline void lay_out_index(const std::function<std::vector<std::uint8_t>(std::uint16_t)>& candidates_of) {
  std::size_t total = 0;
  for (std::uint16_t n = 0; n < colour::bucket_count; ++n) {
    for (const std::uint8_t c : candidates_of(n)) {
      colour::BucketList[total++] = c;
    }
    colour::BucketEnds[n] = static_cast<std::uint16_t>(total);
  }
}

// An index in which every bucket lists the palette entries whose colour lies
// in it (the first of equal colours only), or entry `fallback` when none
// does. nearest_colour_bucketed then returns the first entry holding a
// colour for every colour the palette holds exactly: a way to see exactly
// what a caller asked for. At most 256 + 512 candidates.
inline void index_exact_colours(const Rgb6* palette, std::uint8_t fallback = 0) {
  std::vector<std::vector<std::uint8_t>> lists(colour::bucket_count);
  for (unsigned c = 0; c < palette_entries; ++c) {
    bool seen = false;
    for (unsigned d = 0; d < c && !seen; ++d) {
      seen = palette[d].red == palette[c].red && palette[d].green == palette[c].green &&
             palette[d].blue == palette[c].blue;
    }
    if (!seen) {
      lists[colour::bucket_of(palette[c].red, palette[c].green, palette[c].blue)].push_back(
          static_cast<std::uint8_t>(c));
    }
  }
  lay_out_index([&](std::uint16_t n) {
    return lists[n].empty() ? std::vector<std::uint8_t>{fallback} : lists[n];
  });
}

// The first entry of `palette` that holds `colour`, or -1.
inline int entry_holding(const Rgb6* palette, Rgb6 colour) {
  for (unsigned c = 0; c < palette_entries; ++c) {
    if (palette[c].red == colour.red && palette[c].green == colour.green &&
        palette[c].blue == colour.blue) {
      return static_cast<int>(c);
    }
  }
  return -1;
}

}  // namespace colour_test
