// A key typed in a terminal on the PC's keyboard: down from its first byte,
// up a while after its last, never before the program has looked.
#include "host/desktop/terminal/held_key.h"

#include <gtest/gtest.h>

#include "tests/support/fresh_machine.h"

namespace {

using host::HeldKey;
using host::PcKey;
using host::TerminalKey;

constexpr std::uint64_t hold = HeldKey::hold_ns;

TEST(HeldKey, ShiftedLetterGoesDownWithShiftAndUpAfterTheHold) {
  test_support::FreshMachine machine;
  HeldKey held;
  held.press({.key = PcKey::a, .shift = true}, 0, 1, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x1E);
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x1E41});  // 'A'
  held.expire(hold - 1, 2, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x1E);
  held.expire(hold, 2, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0xAA);  // a's break, then Shift's
  EXPECT_FALSE(held.held());
  // Shift is up: the next letter is small.
  held.press({.key = PcKey::b}, hold, 2, machine.keyboard());
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x3062});
}

// However late the program looks, it sees the key down once.
TEST(HeldKey, StaysDownUntilThePollThatSeesItIsOver) {
  test_support::FreshMachine machine;
  HeldKey held;
  held.press({.key = PcKey::escape}, 0, 5, machine.keyboard());
  held.expire(10 * hold, 5, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x01);
  held.expire(10 * hold, 6, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x81);
}

// The terminal's repeat keeps a key down and sends its make code again, as
// the keyboard's does; another key lets go of it first.
TEST(HeldKey, RepeatsKeepItDownAndAnotherKeyReleasesIt) {
  test_support::FreshMachine machine;
  HeldKey held;
  held.press({.key = PcKey::up}, 0, 1, machine.keyboard());
  held.press({.key = PcKey::up}, hold - 10, 1, machine.keyboard());
  held.expire(hold + 10, 2, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x48);
  EXPECT_EQ(machine.bios_keyboard().count(), 2U);
  held.press({.key = PcKey::c, .ctrl = true}, hold + 20, 2, machine.keyboard());
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x48E0});
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x48E0});
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x2E03});  // Ctrl+C
  held.expire(3 * hold, 3, machine.keyboard());
  EXPECT_EQ(machine.keyboard().data(), 0x9D);  // C's break, then Ctrl's
}

}  // namespace
