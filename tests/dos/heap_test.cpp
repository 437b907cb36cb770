#include "dos/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A heap over a buffer of the test's: 8 KiB, the first byte misaligned on
// purpose.
class Heap : public ::testing::Test {
 protected:
  void SetUp() override { dos::heap_init(memory_.data() + 1, memory_.size() - 1); }

  bool inside(const void* p, std::size_t bytes) const {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return b >= memory_.data() && b + bytes <= memory_.data() + memory_.size();
  }

  std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(8192);
};

TEST_F(Heap, BlocksAreAlignedInsideTheMemoryAndApart) {
  auto* a = static_cast<std::uint8_t*>(dos::heap_allocate(100));
  auto* b = static_cast<std::uint8_t*>(dos::heap_allocate(1));
  auto* c = static_cast<std::uint8_t*>(dos::heap_allocate(0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  for (auto* p : {a, b, c}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % dos::heap_alignment, 0U);
  }
  EXPECT_TRUE(inside(a, 100));
  EXPECT_TRUE(inside(b, 1));
  EXPECT_GE(b, a + 100);
  EXPECT_GT(c, b);
  std::fill(a, a + 100, 0xAA);
  std::fill(b, b + 1, 0xBB);
  EXPECT_EQ(a[99], 0xAA);
}

TEST_F(Heap, NullWhenExhaustedAndForWhatCanNeverFit) {
  const std::size_t largest = dos::heap_largest_free();
  EXPECT_GT(largest, 8000U);
  EXPECT_LT(largest, 8192U);
  EXPECT_EQ(dos::heap_allocate(largest + 1), nullptr);
  EXPECT_EQ(dos::heap_allocate(static_cast<std::size_t>(-1)), nullptr);
  void* all = dos::heap_allocate(largest);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(inside(all, largest));
  EXPECT_EQ(dos::heap_allocate(1), nullptr);
  dos::heap_release(all);
  EXPECT_EQ(dos::heap_largest_free(), largest);
}

// The demonstration's five buffers, allocated and released in its orders,
// leave the whole heap free again; a freed block is found again first.
TEST_F(Heap, ReleasedBlocksJoinAndAreReused) {
  const std::size_t largest = dos::heap_largest_free();
  void* a = dos::heap_allocate(2000);
  void* b = dos::heap_allocate(1000);
  void* c = dos::heap_allocate(3000);
  ASSERT_NE(c, nullptr);
  dos::heap_release(b);
  EXPECT_EQ(dos::heap_allocate(900), b);  // first fit
  dos::heap_release(b);
  dos::heap_release(a);
  // a and b joined: 3000 bytes fit where they were, before c.
  void* joined = dos::heap_allocate(2900);
  EXPECT_EQ(joined, a);
  dos::heap_release(joined);
  dos::heap_release(c);
  dos::heap_release(nullptr);
  EXPECT_EQ(dos::heap_largest_free(), largest);
}

TEST(HeapWithoutRoom, GivesNothing) {
  std::uint8_t tiny[8];
  dos::heap_init(tiny, sizeof tiny);
  EXPECT_EQ(dos::heap_allocate(1), nullptr);
  EXPECT_EQ(dos::heap_largest_free(), 0U);
  dos::heap_init(nullptr, 0);
  EXPECT_EQ(dos::heap_allocate(0), nullptr);
}

}  // namespace
