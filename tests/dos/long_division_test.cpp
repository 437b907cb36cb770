// The 64-bit division helpers of the DOS edition, against this machine's own
// division.
#include <gtest/gtest.h>

#include <cstdint>

extern "C" {
// Compilers call these by name for 64-bit division on 32-bit machines. Declared with C linkage
// they can be called here directly, while / and % on a 64-bit host use its own instructions.
std::uint64_t __udivdi3(std::uint64_t a, std::uint64_t b);
std::uint64_t __umoddi3(std::uint64_t a, std::uint64_t b);
std::int64_t __divdi3(std::int64_t a, std::int64_t b);
std::int64_t __moddi3(std::int64_t a, std::int64_t b);
}

namespace {

TEST(LongDivision, UnsignedByDivisorsOfEverySize) {
  const std::uint64_t dividends[] = {0,
                                     1,
                                     3493422713U,  // the averaged draws' worked sum
                                     65536ULL * 0xFFFFFFFFULL,
                                     0xFFFFFFFFFFFFFFFFULL,
                                     0x8000000000000000ULL,
                                     0x123456789ABCDEF0ULL};
  // One-word divisors up to 0xFFFFFFFF and two-word ones from 0x100000000 on are both here. Zero
  // is left out, as the host's / is undefined for it.
  const std::uint64_t divisors[] = {1,
                                    3,
                                    65536,
                                    0xFFFFFFFFULL,
                                    0x100000000ULL,
                                    0x123456789ULL,
                                    0xFFFFFFFFFFFFFFFFULL,
                                    0x8000000000000000ULL};
  for (const std::uint64_t a : dividends) {
    for (const std::uint64_t b : divisors) {
      SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(b));
      EXPECT_EQ(__udivdi3(a, b), a / b);
      EXPECT_EQ(__umoddi3(a, b), a % b);
    }
  }
  // 3 * 1164474237 + 2 = 3493422713: a fixed value that does not lean on the host's division.
  EXPECT_EQ(__udivdi3(3493422713U, 3), 1164474237U);
}

TEST(LongDivision, SignedTruncatesTowardZero) {
  // The list stops at INT64_MIN + 1 because INT64_MIN / -1 overflows, which leaves the host's own
  // result undefined.
  const std::int64_t values[] = {
      0, 1, -1, 7, -7, 1LL << 40, -(1LL << 40), INT64_MAX, INT64_MIN + 1};
  for (const std::int64_t a : values) {
    for (const std::int64_t b : std::initializer_list<std::int64_t>{
             1, -1, 2, -3, std::int64_t{1} << 33, -(std::int64_t{1} << 35), INT64_MAX}) {
      SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(b));
      EXPECT_EQ(__divdi3(a, b), a / b);
      EXPECT_EQ(__moddi3(a, b), a % b);
    }
  }
  // -7 = -3 * 2 - 1; rounding down would give -4 and a remainder of 1.
  EXPECT_EQ(__divdi3(-7, 2), -3);
  EXPECT_EQ(__moddi3(-7, 2), -1);
}

}  // namespace
