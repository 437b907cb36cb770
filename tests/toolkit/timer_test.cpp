// bios_ticks reads the tick count through the BIOS data area.
#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// Checks that the tick count comes from one traced load and that it follows the virtual clock.
TEST(BiosTicks, ReadsTheDoublewordAt0040006C) {
  test_support::FreshMachine m({.tick_count = 0x89ABCDEF});
  m.trace().enable(true);
  EXPECT_EQ(toolkit::bios_ticks(), 0x89ABCDEFU);
  m.trace().enable(false);
  const std::vector<pc::TraceEvent> expected = {
      {.kind = pc::TraceKind::memory_read, .address = 0x006C, .value = 4, .segment = 0x0040}};
  EXPECT_EQ(m.trace().events(), expected) << "one 32-bit load, nothing else";
}

TEST(BiosTicks, FollowsTheMachineClock) {
  test_support::FreshMachine m({.tick_count = 0xFFFFFFFE});
  EXPECT_EQ(toolkit::bios_ticks(), 0xFFFFFFFEU);
  EXPECT_EQ(toolkit::bios_ticks(), 0xFFFFFFFEU) << "virtual time stands still";
  // 0xFFFFFFFE + 18 is 2^32 + 16, which leaves 16 in 32 bits.
  m.clock().advance_ns(1'000'000'000);  // 18 ticks
  EXPECT_EQ(toolkit::bios_ticks(), 16U) << "wraps past 2^32";
  // Ticks follow the total time: 182 - 2 = 180. Rounding the 9 s down separately would add 163 to
  // 16 and give 179.
  m.clock().advance_ns(9'000'000'000);  // 182 ticks in 10 s
  EXPECT_EQ(toolkit::bios_ticks(), 180U);
}

}  // namespace
