// The colour-cube bucket index: fast nearest-colour matching against one
// palette.
//
//   build_colour_index(palette);                       // once, in mode 0x13
//   std::uint8_t c = nearest_colour_bucketed(palette, 20, 40, 10);
//   std::uint8_t f = nearest_colour_fast(palette, 20, 40, 10);
//
// The 6-bit colour cube splits into 8 x 8 x 8 buckets; each bucket lists the
// palette entries nearest to at least one of its 64 sample points, the most
// frequent first. The index lives in two program-wide buffers that the
// program allocates before the build: BucketList (4096 colour numbers, the
// candidates of bucket 0, then bucket 1, ..., without gaps) and BucketEnds
// (512 running ends).
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/rgb6.h"

namespace colour {

inline constexpr std::size_t bucket_count = 512;
inline constexpr std::size_t bucket_list_capacity = 4096;
inline constexpr std::size_t bucket_list_bytes = bucket_list_capacity;
inline constexpr std::size_t bucket_ends_bytes = bucket_count * sizeof(std::uint16_t);

// The program-wide index buffers (bucket_list_capacity and bucket_count
// elements); the program owns them.
extern std::uint8_t* BucketList;
extern std::uint16_t* BucketEnds;

// Bucket number 0..511 of a colour: red bits 3..5 into bits 6..8, green bits
// 3..5 into bits 3..5, blue shifted right by 3 without a mask.
std::uint16_t bucket_of(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Sort comparator of two hit-table words (colour << 8 | hits): more hits
// first; the colour byte is not compared.
int compare_hit_counts(const void* a, const void* b);

// Fills the index for `palette` and draws the build's progress on screen row
// 0 (x = 0..255, one pixel per pair of buckets).
void build_colour_index(const toolkit::Rgb6* palette);
// The same with room for only `capacity` candidates (512..4096): every bucket
// keeps at least its most-hit candidate, and nothing is written past it.
void build_colour_index_within(const toolkit::Rgb6* palette, std::size_t capacity);

// The nearest of the colour's bucket's candidates (first of equals).
std::uint8_t nearest_colour_bucketed(const toolkit::Rgb6* palette, std::uint8_t r, std::uint8_t g,
                                     std::uint8_t b);
// The colour's bucket's most-hit candidate; the palette is not read.
std::uint8_t nearest_colour_fast(const toolkit::Rgb6* palette, std::uint8_t r, std::uint8_t g,
                                 std::uint8_t b);

}  // namespace colour
