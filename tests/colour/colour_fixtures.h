// Test helpers for colour matching: the program's palette made from its
// definition, the bucket index's two program-wide buffers owned by a test,
// and indexes laid out by hand.
//
//   IndexBuffers buffers;                  // BucketList, BucketEnds point here
//   const auto palette = sorted_base_palette();
//   colour::build_colour_index(palette.data());   // or index_exact_colours()
//   ...                                    // both pointers are nullptr again
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "colour/array_sort.h"
#include "colour/colour_index.h"
#include "colour/hsl.h"
#include "toolkit/rgb6.h"

namespace colour_test {

using Palette = std::array<toolkit::Rgb6, toolkit::palette_entries>;

// The program's palette, made here from its definition so that the tests of
// the layers below the demonstration need nothing from it: two interleaved
// 5 x 5 x 5 cubes (levels 0 16 32 48 63 and 0 8 24 40 56, red fastest) and
// six dark entries, sorted by hue, saturation and lightness.
inline Palette sorted_base_palette() {
  Palette p{};
  const std::uint8_t levels[2][5] = {{0, 16, 32, 48, 63}, {0, 8, 24, 40, 56}};
  for (unsigned pass = 0; pass < 2; ++pass) {
    for (unsigned i = 0; i < 125; ++i) {
      p[128 * pass + i] = {levels[pass][i % 5], levels[pass][(i / 5) % 5], levels[pass][i / 25]};
    }
  }
  p[125] = {0, 0, 4};
  p[126] = {0, 4, 0};
  p[127] = {4, 0, 0};
  p[253] = {4, 0, 4};
  p[254] = {0, 4, 4};
  p[255] = {4, 4, 0};
  colour::merge_sort(p.data(), p.size(), sizeof p[0], colour::compare_hsl);
  return p;
}

// What the adapter holds after set-up (the last 768 bytes of every reference
// dump); a test ties the palette above to it.
inline constexpr const char* sorted_base_palette_sha256 =
    "a3e59c7dda40f8a9c9d2aefcbc397720d9a8d25eb746b00a53531e8322995b2c";

// The list (`list_capacity` candidates, then `guard_bytes` bytes set to
// `guard_value`, so a write past the capacity shows) and the 512 ends,
// allocated the way the program allocates them: not cleared.
class IndexBuffers {
 public:
  static constexpr std::uint8_t guard_value = 0xA5;

  explicit IndexBuffers(std::size_t list_capacity = colour::bucket_list_capacity,
                        std::size_t guard_bytes = 0)
      : list_(list_capacity + guard_bytes, 0xEE),
        ends_(colour::bucket_count, 0xEEEE),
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
inline void lay_out_index(
    const std::function<std::vector<std::uint8_t>(std::uint16_t)>& candidates_of) {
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
inline void index_exact_colours(const toolkit::Rgb6* palette, std::uint8_t fallback = 0) {
  std::vector<std::vector<std::uint8_t>> lists(colour::bucket_count);
  for (unsigned c = 0; c < toolkit::palette_entries; ++c) {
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
inline int entry_holding(const toolkit::Rgb6* palette, toolkit::Rgb6 colour) {
  for (unsigned c = 0; c < toolkit::palette_entries; ++c) {
    if (palette[c].red == colour.red && palette[c].green == colour.green &&
        palette[c].blue == colour.blue) {
      return static_cast<int>(c);
    }
  }
  return -1;
}

}  // namespace colour_test
