#include "colour/array_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

int compare_ints(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

// Closer than 10 counts as equal: an equality that is not transitive, like
// the palette order's hue tolerance.
int compare_within_ten(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  if (x - y > -10 && x - y < 10) {
    return 0;
  }
  return x < y ? -1 : 1;
}

std::vector<int> sorted_within_ten(std::vector<int> v) {
  colour::merge_sort(v.data(), v.size(), sizeof v[0], compare_within_ten);
  return v;
}

TEST(MergeSort, SortsEverySizeIncludingTheSmallOnes) {
  for (const std::size_t n : {0U, 1U, 2U, 3U, 7U, 64U, 255U, 256U, 1001U}) {
    SCOPED_TRACE(n);
    std::vector<int> v(n + 1);
    // A scrambled sequence with repeats, and a sentinel past the end that
    // the sort must not touch.
    for (std::size_t i = 0; i < n; ++i) {
      v[i] = static_cast<int>((i * 7919U + 13U) % 97U) - 48;
    }
    v[n] = 12345;
    std::vector<int> expected(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
    std::sort(expected.begin(), expected.end());
    colour::merge_sort(v.data(), n, sizeof v[0], compare_ints);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), v.begin()));
    EXPECT_EQ(v[n], 12345);
  }
}

TEST(MergeSort, TwoElementsAreSwappedOnlyWhenTheComparatorSaysSo) {
  std::vector<int> v{2, 1};
  colour::merge_sort(v.data(), v.size(), sizeof v[0], compare_ints);
  EXPECT_EQ(v, (std::vector<int>{1, 2}));
  // Equal under the comparator: the left one stays first.
  EXPECT_EQ(sorted_within_ten({5, 1}), (std::vector<int>{5, 1}));
}

// Equal keys keep their input order, for records of an odd size (three
// bytes, like a palette entry) and for a run too big for the sort's small
// scratch buffer.
TEST(MergeSort, IsStable) {
  struct Record {
    std::uint8_t key;
    std::uint8_t seq_high;
    std::uint8_t seq_low;
  };
  static_assert(sizeof(Record) == 3);
  const auto by_key = [](const void* a, const void* b) {
    return int{static_cast<const Record*>(a)->key} - int{static_cast<const Record*>(b)->key};
  };
  for (const std::size_t n : {9U, 600U}) {
    SCOPED_TRACE(n);
    std::vector<Record> v(n);
    for (std::size_t i = 0; i < n; ++i) {
      v[i] = {static_cast<std::uint8_t>((i * 5U) % 4U), static_cast<std::uint8_t>(i >> 8),
              static_cast<std::uint8_t>(i & 0xFF)};
    }
    colour::merge_sort(v.data(), v.size(), sizeof v[0], by_key);
    for (std::size_t i = 1; i < n; ++i) {
      const auto seq = [](const Record& r) { return (r.seq_high << 8) | r.seq_low; };
      ASSERT_LE(v[i - 1].key, v[i].key) << "at " << i;
      if (v[i - 1].key == v[i].key) {
        ASSERT_LT(seq(v[i - 1]), seq(v[i])) << "at " << i;
      }
    }
  }
}

// With a non-transitive comparator the result records the order of the
// merges. Worked by hand for the top-down merge that splits n / 2 | n - n / 2
// and takes the left element on 0 ("~" is "compares equal"):
//   [15, 6, 12, 0, 3] splits into [15, 6] | [12, 0, 3].
//   [15, 6]: 15 ~ 6, so it stays.
//   [12, 0, 3] = [12] | [0, 3]; 0 ~ 3 stays; merging takes 0 (12 > 0), then
//   12 (12 ~ 3), then 3: [0, 12, 3].
//   The last merge takes 0 (15 > 0), 15 (15 ~ 12), 6 (6 ~ 12), then 12, 3.
// Splitting n - n / 2 | n / 2, or merging bottom-up, gives [0, 3, 15, 6, 12];
// taking the right element on 0 gives [3, 0, 12, 6, 15]; an insertion sort
// gives [15, 6, 0, 12, 3].
TEST(MergeSort, NonTransitiveEqualityFollowsTheTopDownMergeOrder) {
  EXPECT_EQ(sorted_within_ten({15, 6, 12, 0, 3}), (std::vector<int>{0, 15, 6, 12, 3}));
  // Three elements: [12] | [5, 0], and 12 ~ 5 keeps 12 first. The other
  // split gives [0, 12, 5], taking the right on 0 gives [0, 5, 12].
  EXPECT_EQ(sorted_within_ten({12, 5, 0}), (std::vector<int>{12, 5, 0}));
}

// The merge written out over vectors, as an oracle for runs too large for the
// sort's scratch space, which it merges in place.
void reference_sort(std::vector<int>& v, std::size_t first, std::size_t count) {
  if (count <= 1) {
    return;
  }
  const std::size_t half = count / 2;
  reference_sort(v, first, half);
  reference_sort(v, first + half, count - half);
  std::vector<int> merged;
  std::size_t l = first;
  std::size_t r = first + half;
  while (l < first + half && r < first + count) {
    merged.push_back(compare_within_ten(&v[l], &v[r]) <= 0 ? v[l++] : v[r++]);
  }
  merged.insert(merged.end(), v.begin() + static_cast<std::ptrdiff_t>(l),
                v.begin() + static_cast<std::ptrdiff_t>(first + half));
  merged.insert(merged.end(), v.begin() + static_cast<std::ptrdiff_t>(r),
                v.begin() + static_cast<std::ptrdiff_t>(first + count));
  std::copy(merged.begin(), merged.end(), v.begin() + static_cast<std::ptrdiff_t>(first));
}

// 255 ints fit the scratch space; 257 and 1000 are merged in place at their
// upper levels. Non-transitive equality shows any change in the comparisons.
TEST(MergeSort, RunsLargerThanTheScratchSpaceMergeWithTheSameComparisons) {
  for (const std::size_t n : {255U, 257U, 1000U}) {
    SCOPED_TRACE(n);
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i) {
      v[i] = static_cast<int>((i * 7919U + 13U) % 211U);
    }
    std::vector<int> expected = v;
    reference_sort(expected, 0, n);
    EXPECT_EQ(sorted_within_ten(v), expected);
  }
}

}  // namespace
