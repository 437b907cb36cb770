#include "colour/array_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace colour {

namespace {

// The merges' scratch space: room for the palette (768 bytes) and the bucket
// hit table (512), the largest runs the system sorts. Larger runs merge in
// place instead, with the same comparisons in the same order, so the result
// does not depend on which way a run was merged.
constexpr std::size_t scratch_bytes = 1024;
std::uint8_t SortScratch[scratch_bytes];

// Merges the sorted runs [base, right) and [right, end) where they lie: each
// time the right run's element goes first, it is rotated in front of what is
// left of the left run.
void merge_in_place(std::uint8_t* left, std::uint8_t* right, const std::uint8_t* end,
                    std::size_t size, Comparator compare) {
  while (left < right && right < end) {
    if (compare(left, right) > 0) {
      std::rotate(left, right, right + size);
      right += size;
    }
    left += size;
  }
}

// Sorts `count` elements at `base`.
void sort_run(std::uint8_t* base, std::size_t count, std::size_t size, Comparator compare) {
  if (count <= 1) {
    return;
  }
  std::size_t left_count = count / 2;
  std::size_t right_count = count - left_count;
  std::uint8_t* left = base;
  std::uint8_t* right = base + left_count * size;
  sort_run(left, left_count, size, compare);
  sort_run(right, right_count, size, compare);
  if (count * size > scratch_bytes) {
    merge_in_place(left, right, base + count * size, size, compare);
    return;
  }

  std::uint8_t* out = SortScratch;
  while (left_count > 0 && right_count > 0) {
    if (compare(left, right) <= 0) {
      std::memcpy(out, left, size);
      left += size;
      --left_count;
    } else {
      std::memcpy(out, right, size);
      right += size;
      --right_count;
    }
    out += size;
  }
  // What is left of the right run is already in place.
  std::memcpy(out, left, left_count * size);
  std::memcpy(base, SortScratch, (count - right_count) * size);
}

}  // namespace

void merge_sort(void* base, std::size_t count, std::size_t size, Comparator compare) {
  sort_run(static_cast<std::uint8_t*>(base), count, size, compare);
}

}  // namespace colour
