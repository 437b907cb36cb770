#include "colour/array_sort.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace colour {

namespace {

// Sorts `count` elements at `base`; `scratch` holds at least as many bytes.
void sort_run(std::uint8_t* base, std::size_t count, std::size_t size, Comparator compare,
              std::uint8_t* scratch) {
  if (count <= 1) {
    return;
  }
  std::size_t left_count = count / 2;
  std::size_t right_count = count - left_count;
  std::uint8_t* left = base;
  std::uint8_t* right = base + left_count * size;
  sort_run(left, left_count, size, compare, scratch);
  sort_run(right, right_count, size, compare, scratch);

  std::uint8_t* out = scratch;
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
  std::memcpy(base, scratch, (count - right_count) * size);
}

}  // namespace

void merge_sort(void* base, std::size_t count, std::size_t size, Comparator compare) {
  const std::size_t bytes = count * size;
  std::array<std::uint8_t, 1024> small{};
  std::vector<std::uint8_t> large;
  std::uint8_t* scratch = small.data();
  if (bytes > small.size()) {
    large.resize(bytes);
    scratch = large.data();
  }
  sort_run(static_cast<std::uint8_t*>(base), count, size, compare, scratch);
}

}  // namespace colour
