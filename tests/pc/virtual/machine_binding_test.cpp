// Which machine a program's calls reach: the one bound to its thread, the
// innermost binding first; a thread with none has a power-on machine of its
// own, and threads never reach each other's.
#include "pc/virtual/machine_binding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <latch>
#include <memory>
#include <thread>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace {

// The BIOS's current mode as int 0x10 function 0x0F reports it (AL).
std::uint8_t current_mode() {
  return static_cast<std::uint8_t>(pc::interrupt(pc::Vector::video_bios, {.ax = 0x0F00}).ax & 0xFF);
}

std::uint32_t tick_count() {
  return pc::peek32(pc::bda::segment, pc::bda::tick_count);
}

TEST(MachineBinding, CallsReachTheInnermostBindingAndItsEndRestoresTheOneBefore) {
  const auto outer = std::make_unique<pc::Machine>();
  const auto inner = std::make_unique<pc::Machine>();
  outer->boot({.tick_count = 1000});
  inner->boot({.tick_count = 2000});
  ASSERT_EQ(pc::bound_machine(), nullptr) << "nothing in this program binds before its tests";
  {
    const pc::MachineBinding first(*outer);
    EXPECT_EQ(pc::bound_machine(), outer.get());
    EXPECT_EQ(tick_count(), 1000U);
    {
      const pc::MachineBinding second(*inner);
      EXPECT_EQ(pc::bound_machine(), inner.get());
      EXPECT_EQ(tick_count(), 2000U);
      pc::interrupt(pc::Vector::video_bios, {.ax = 0x0013});
      pc::video_memory()[7] = 0x42;
    }
    EXPECT_EQ(pc::bound_machine(), outer.get());
    EXPECT_EQ(tick_count(), 1000U);
    EXPECT_EQ(current_mode(), 0x03) << "the mode set went to the inner machine";
    EXPECT_EQ(pc::video_memory().data(), outer->video_memory().data());
  }
  EXPECT_EQ(pc::bound_machine(), nullptr);
  EXPECT_EQ(inner->video_bios().mode(), pc::VideoMode::graphics_320x200);
  EXPECT_EQ(inner->video_memory()[7], 0x42);
  EXPECT_EQ(outer->video_memory()[7], 0);
}

TEST(MachineBinding, ABoundMachineIsBootedWithItsConfigAndBoundForItsScope) {
  {
    const pc::BoundMachine machine({.tick_count = 0x01020304, .mouse_installed = false});
    EXPECT_EQ(pc::bound_machine(), &machine);
    EXPECT_EQ(tick_count(), 0x01020304U);
    EXPECT_EQ(pc::interrupt(pc::Vector::mouse_driver, {.ax = 0x0000}).ax, 0x0000)
        << "no mouse installed";
  }
  EXPECT_EQ(pc::bound_machine(), nullptr);
}

// A new thread binds nothing, whatever the thread that starts it has bound,
// and its calls reach a machine of its own at power-on: tick count 0, text
// mode, and what it writes stays there.
TEST(MachineBinding, AThreadWithNoneBoundHasAPowerOnMachineOfItsOwn) {
  pc::BoundMachine main_machine({.tick_count = 77});
  pc::interrupt(pc::Vector::video_bios, {.ax = 0x0013});
  struct Seen {
    bool bound = true;
    std::uint32_t ticks = 1;
    std::uint8_t mode = 0;
    bool own_memory = false;
  } seen;
  std::thread([&seen, &main_machine] {
    seen.bound = pc::bound_machine() != nullptr;
    seen.ticks = tick_count();
    seen.mode = current_mode();
    pc::video_memory()[0] = 0x99;
    seen.own_memory = pc::video_memory().data() != main_machine.video_memory().data();
  }).join();
  EXPECT_FALSE(seen.bound);
  EXPECT_EQ(seen.ticks, 0U);
  EXPECT_EQ(seen.mode, 0x03);
  EXPECT_TRUE(seen.own_memory);
  EXPECT_EQ(main_machine.video_memory()[0], 0);
  EXPECT_EQ(current_mode(), 0x13);
}

// What a program on one thread finds of its machine, through the free
// functions alone: the tick count it booted with, the mode it set, the DAC
// levels it wrote (the low six bits) and its own video memory.
struct Found {
  int wrong_ticks = 0;
  int wrong_mode = 0;
  int wrong_levels = 0;
  int wrong_pixels = 0;
};

Found drive(std::uint32_t ticks, std::uint8_t level, int rounds, std::latch& both_bound) {
  pc::BoundMachine machine({.tick_count = ticks});
  both_bound.arrive_and_wait();  // the two runs overlap from here on
  pc::interrupt(pc::Vector::video_bios, {.ax = 0x0013});
  Found found;
  for (int round = 0; round < rounds; ++round) {
    const auto entry = static_cast<std::uint8_t>(round);
    pc::out8(pc::dac_write_index, entry);
    const std::array<std::uint8_t, 3> written = {level, static_cast<std::uint8_t>(level + 1),
                                                 static_cast<std::uint8_t>(level + 2)};
    pc::out_block(pc::dac_data, written);
    pc::out8(pc::dac_read_index, entry);
    std::array<std::uint8_t, 3> read{};
    pc::in_block(pc::dac_data, read);
    for (std::size_t i = 0; i < 3; ++i) {
      found.wrong_levels += read[i] == (written[i] & 0x3F) ? 0 : 1;
    }
    const std::size_t pixel = static_cast<std::size_t>(round) * 211 % 64000;
    pc::video_memory()[pixel] = level;
    found.wrong_pixels += machine.video_memory()[pixel] == level ? 0 : 1;
    found.wrong_ticks += tick_count() == ticks ? 0 : 1;
    found.wrong_mode += current_mode() == 0x13 ? 0 : 1;
  }
  return found;
}

// Two programs at once on two threads, each on its own machine: neither
// sees the other's ticks, levels or pixels.
TEST(MachineBinding, TwoMachinesSideBySideOnTwoThreadsKeepApart) {
  constexpr int rounds = 20000;
  std::latch both_bound(2);
  Found first;
  Found second;
  // 0x7F reads back as 0x3F.
  std::thread a([&] { first = drive(12345, 0x7F, rounds, both_bound); });
  std::thread b([&] { second = drive(0, 0x05, rounds, both_bound); });
  a.join();
  b.join();
  for (const Found& found : {first, second}) {
    EXPECT_EQ(found.wrong_ticks, 0);
    EXPECT_EQ(found.wrong_mode, 0);
    EXPECT_EQ(found.wrong_levels, 0);
    EXPECT_EQ(found.wrong_pixels, 0);
  }
}

}  // namespace
