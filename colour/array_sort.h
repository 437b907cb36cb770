// The array sort of the colour code, in the C library's shape.
//
//   merge_sort(words, 256, sizeof words[0], compare_hit_counts);
//
// A top-down merge sort: n elements split into the first n / 2 and the other
// n - n / 2, each half sorted, then merged taking the left element whenever
// the comparator returns 0 or less. The comparator need not be transitive in
// its equality (the palette order's is not), and the result is the same on
// every platform, which a C library's qsort does not promise.
#pragma once

#include <cstddef>

namespace colour {

using Comparator = int (*)(const void* a, const void* b);

void merge_sort(void* base, std::size_t count, std::size_t size, Comparator compare);

}  // namespace colour
