// The BIOS data area at 0040:0000 and the timer tick count at 0040:006C,
// advanced by the machine clock at 1193182 / 65536 ticks a second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// A real-mode address is segment * 16 + offset, so 0x0040:0x006C is linear 0x46C, which
// 0x0000:0x046C names too.
constexpr std::uint16_t bda = 0x0040;
constexpr std::uint16_t ticks = 0x006C;
constexpr std::uint64_t second_ns = 1'000'000'000;

TEST(BiosDataArea, BootSetsTheTickCount) {
  for (const std::uint32_t boot : {0U, 1U, 0x12345678U, 0xFFFFFFFFU}) {
    test_support::FreshMachine m({.tick_count = boot});
    EXPECT_EQ(m.peek32(bda, ticks), boot);
    EXPECT_EQ(m.peek32(bda, ticks), boot) << "no time passes in a read";
    // The count lies low byte first, so offset 3 holds its top byte: 0x12 for 0x12345678.
    EXPECT_EQ(m.peek8(bda, ticks + 3), static_cast<std::uint8_t>(boot >> 24));
    EXPECT_EQ(m.boot_ticks(), boot);
  }
}

TEST(BiosDataArea, TheClockAdvancesTheCount) {
  struct Case {
    std::uint64_t ns;
    std::uint32_t ticks;
  };
  // 1193182 / 65536 = 18.2065 ticks a second; the first tick comes after
  // 65536 / 1193182 s = 54925401.15 ns.
  const Case cases[] = {
      {0, 0},
      {54'925'401, 0},
      {54'925'402, 1},
      {109'850'802, 1},
      {109'850'803, 2},
      {1 * second_ns, 18},
      {10 * second_ns, 182},
      {3600 * second_ns, 65543},
      {200ULL * 86400 * second_ns, 314'608'535},  // past 2^64 timer periods in ns
  };
  // Each case gets a fresh machine, so its time is counted from zero, and the 1000 shows that
  // ticks add to the boot count. For the 200 days, 1.728e16 ns times 1193182 is about 2e22, more
  // than 64 bits hold: a plain 64-bit product would wrap.
  for (const Case& c : cases) {
    test_support::FreshMachine m({.tick_count = 1000});
    m.clock().advance_ns(c.ns);
    EXPECT_EQ(m.peek32(bda, ticks), 1000 + c.ticks) << c.ns << " ns";
  }
}

// One second is 18 ticks, and 0xFFFFFFF0 + 18 is 0x100000002, of which 32 bits keep 2.
TEST(BiosDataArea, TheCountWrapsLikeA32BitCounter) {
  test_support::FreshMachine m({.tick_count = 0xFFFFFFF0});
  m.clock().advance_ns(second_ns);
  EXPECT_EQ(m.peek32(bda, ticks), 2U);
}

// The 18 ticks carry out of the low three bytes into the top one, so a stale byte in any of the
// four reads would show.
TEST(BiosDataArea, EveryByteOfTheCountIsCurrent) {
  test_support::FreshMachine m({.tick_count = 0x00FFFFFF});
  m.clock().advance_ns(second_ns);  // 18 ticks: 0x01000011
  EXPECT_EQ(m.peek8(bda, ticks + 0), 0x11);
  EXPECT_EQ(m.peek8(bda, ticks + 1), 0x00);
  EXPECT_EQ(m.peek8(bda, ticks + 2), 0x00);
  EXPECT_EQ(m.peek8(bda, ticks + 3), 0x01);
  // The same bytes through another segment:offset.
  EXPECT_EQ(m.peek32(0x0000, 0x046C), 0x01000011U);
}

TEST(BiosDataArea, ARealTimeClockFollowsTheHostsClock) {
  test_support::FreshMachine m({.tick_count = 50, .clock = pc::ClockMode::real_time});
  m.clock().advance_ns(3600 * second_ns);  // ignored: real time moves by itself
  // Had the hour counted, the value would be 50 + 65543; the bound instead leaves a slow host 100
  // ticks, about 5.5 s.
  EXPECT_LT(m.peek32(bda, ticks), 150U) << "not the hour asked for";
  const std::uint64_t before = m.clock().now_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GE(m.clock().now_ns() - before, 2'000'000U);
  // A boot without arguments goes back to virtual time, even on a machine started in real time.
  m.boot();
  EXPECT_EQ(m.clock().mode(), pc::ClockMode::virtual_time);
}

TEST(BiosDataArea, BootLeavesTheKeyboardBufferAndVideoState) {
  test_support::FreshMachine m;
  const auto word = [&m](std::uint16_t offset) {
    return static_cast<std::uint16_t>(m.peek8(bda, offset) |
                                      m.peek8(bda, static_cast<std::uint16_t>(offset + 1)) << 8);
  };
  // Head equal to tail means an empty ring. From 0x1E to 0x3E there are 32 bytes, 16 key words, of
  // which one stays free so that full differs from empty.
  EXPECT_EQ(word(0x1A), 0x1E) << "head";
  EXPECT_EQ(word(0x1C), 0x1E) << "tail";
  EXPECT_EQ(word(0x80), 0x1E) << "buffer start";
  EXPECT_EQ(word(0x82), 0x3E) << "buffer end";
  EXPECT_EQ(m.peek8(bda, 0x49), 0x03) << "video mode";
  EXPECT_EQ(word(0x4A), 80) << "text columns";
}

TEST(Memory, VideoMemoryAndUnmappedMemory) {
  test_support::FreshMachine m;
  m.video_memory()[0] = 0x12;
  m.video_memory()[0xFFFF] = 0x34;
  EXPECT_EQ(m.peek8(0xA000, 0x0000), 0x12);
  EXPECT_EQ(m.peek8(0xA000, 0xFFFF), 0x34);
  // 0xAFFF0 + 0x000F is 0xAFFFF, the same last byte as 0xA000:0xFFFF.
  EXPECT_EQ(m.peek8(0xAFFF, 0x000F), 0x34);
  EXPECT_EQ(m.peek8(0x1000, 0x0000), 0xFF) << "no memory modelled there";
  m.text_memory()[0] = 0x56;
  EXPECT_EQ(m.peek8(0xB800, 0x0000), 0x56) << "the text page memory";
  EXPECT_EQ(m.peek32(0xC000, 0x0000), 0xFFFFFFFFU);
}

}  // namespace
