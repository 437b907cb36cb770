// The keyboard controller's port 0x60 and the BIOS key buffer behind int 0x16.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"
#include "tests/support/fake_host.h"
#include "tests/support/fresh_machine.h"

namespace {

void keys(pc::Machine& m, std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    m.keyboard().receive(b);
  }
}

// int 0x16 AH = 0x11: the waiting key word, if any, left in the buffer.
std::optional<std::uint16_t> status(pc::Machine& m) {
  const pc::Registers out = m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1100});
  if (out.zf()) {
    return std::nullopt;
  }
  return out.ax;
}

std::uint16_t read(pc::Machine& m) {
  return m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000}).ax;
}

std::vector<std::uint16_t> drain(pc::Machine& m) {
  std::vector<std::uint16_t> words;
  while (status(m)) {
    words.push_back(read(m));
  }
  return words;
}

TEST(KeyboardController, PortHoldsTheLastByte) {
  test_support::FreshMachine m;
  EXPECT_EQ(m.in8(pc::keyboard_data), 0xAA) << "the keyboard's self-test result";
  keys(m, {0x1E});
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x1E);
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x1E) << "reading changes nothing";
  keys(m, {0x1E, 0x1E, 0x9E});  // repeats, then the break code: make + 0x80
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x9E);
  keys(m, {0x01});
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x01);
  keys(m, {0x81});
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x81);
}

TEST(BiosKeyboard, MakeCodesBecomeKeyWords) {
  struct Case {
    std::initializer_list<std::uint8_t> bytes;
    std::vector<std::uint16_t> words;
  };
  const Case cases[] = {
      {{0x1E, 0x9E}, {0x1E61}},                              // a
      {{0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61, 0x1E61, 0x1E61}},  // a, repeating
      {{0x2A, 0x1E, 0x9E, 0xAA, 0x1E}, {0x1E41, 0x1E61}},    // Shift+a, then a
      {{0x01, 0x81}, {0x011B}},                              // Escape
      {{0x1C}, {0x1C0D}},                                    // Enter
      {{0x39}, {0x3920}},                                    // space
      {{0x1D, 0x2E, 0x9D}, {0x2E03}},                        // Ctrl+C
      {{0x38, 0x2D, 0xB8}, {0x2D00}},                        // Alt+X
      {{0x3B}, {0x3B00}},                                    // F1
      {{0x57, 0x58}, {0x8500, 0x8600}},                      // F11, F12
      {{0xE0, 0x48, 0xE0, 0xC8}, {0x48E0}},                  // grey cursor up
      {{0xE0, 0x2A, 0x1E, 0xE0, 0xAA}, {0x1E61}},            // a fake shift shifts nothing
      {{0x81, 0x9E, 0x00}, {}},                              // break codes and 0 give nothing
      {{0xE0, 0x35, 0xE0, 0xB5}, {0xE02F}},                  // keypad /
      {{0x1D, 0x02, 0x9D}, {0x0200}},                        // Ctrl+1: no character
      {{0x3A, 0xBA, 0x45, 0xC5, 0x46, 0xC6}, {}},            // Caps, Num, Scroll Lock
  };
  for (const Case& c : cases) {
    test_support::FreshMachine m;
    keys(m, c.bytes);
    EXPECT_EQ(drain(m), c.words) << "first byte 0x" << std::hex << int{*c.bytes.begin()};
  }
}

// int 0x16 AH = 0x02: the shift flags in AL (bit 0 right shift, 1 left
// shift, 2 Ctrl, 3 Alt), AH as it was.
TEST(BiosKeyboard, ShiftFlagsFollowTheModifierKeys) {
  test_support::FreshMachine m;
  const auto flags = [&m] { return m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x0200}).ax; };
  EXPECT_EQ(flags(), 0x0200);
  const struct {
    std::initializer_list<std::uint8_t> bytes;
    std::uint16_t ax;
  } steps[] = {
      {{0x2A}, 0x0202},  // left shift down
      {{0x36}, 0x0203},  // right shift down
      {{0x1D}, 0x0207},  // Ctrl down
      {{0x38}, 0x020F},  // Alt down
      {{0xAA, 0xB6}, 0x020C}, {{0x9D, 0xB8}, 0x0200},
  };
  for (const auto& step : steps) {
    keys(m, step.bytes);
    EXPECT_EQ(flags(), step.ax);
  }
}

TEST(BiosKeyboard, StatusLeavesTheKeyAndReadTakesIt) {
  test_support::FreshMachine m;
  EXPECT_FALSE(status(m)) << "empty at boot";
  keys(m, {0x10, 0x11});  // q, w
  EXPECT_EQ(status(m), 0x1071);
  EXPECT_EQ(status(m), 0x1071);
  EXPECT_EQ(read(m), 0x1071);
  EXPECT_EQ(status(m), 0x1177);
  EXPECT_EQ(read(m), 0x1177);
  EXPECT_FALSE(status(m));
}

TEST(BiosKeyboard, FifteenEntriesAndAFullBufferDropsKeys) {
  test_support::FreshMachine m;
  // Move the head away from the buffer's start first, so the ring wraps.
  keys(m, {0x02, 0x03, 0x04, 0x05, 0x06});
  ASSERT_EQ(drain(m).size(), 5U);

  const std::uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                  0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24};
  for (const std::uint8_t code : letters) {
    m.keyboard().receive(code);
  }
  EXPECT_EQ(m.bios_keyboard().count(), 15U);
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x24) << "the port still sees a dropped key";
  EXPECT_EQ(m.bios_keyboard().lost_keys(), 2U) << "17 keys into 15 places";
  const std::vector<std::uint16_t> words = drain(m);
  ASSERT_EQ(words.size(), 15U);
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i] >> 8, letters[i]) << "in order, the first fifteen kept";
  }
  // Room again once read.
  keys(m, {0x2C});
  EXPECT_EQ(drain(m), std::vector<std::uint16_t>{0x2C7A});
  EXPECT_EQ(m.bios_keyboard().lost_keys(), 2U);
  m.bios_keyboard().reset();
  EXPECT_EQ(m.bios_keyboard().lost_keys(), 0U);
}

TEST(BiosKeyboard, AWaitingReadAsksTheFrontEndUntilAKeyComes) {
  test_support::FreshMachine m;
  test_support::FakeHost typist;  // whose keyboard delivers q at the third wait
  typist.on_wait_for_key = [&typist](pc::Machine& machine) {
    if (typist.waits == 3) {
      machine.keyboard().receive(0x10);
    }
  };
  m.attach(&typist);
  EXPECT_EQ(read(m), 0x1071);
  EXPECT_EQ(typist.waits, 3U);
  // With a key buffered the front end is not asked.
  keys(m, {0x11});
  EXPECT_EQ(read(m), 0x1177);
  EXPECT_EQ(typist.waits, 3U);
  // The status call never waits.
  EXPECT_FALSE(status(m));
  EXPECT_EQ(typist.waits, 3);
  m.attach(nullptr);
}

TEST(BiosKeyboard, TheBaselineHostAnswersAWaitWithEscape) {
  test_support::FreshMachine m;
  EXPECT_EQ(read(m), 0x011B);
  EXPECT_EQ(m.in8(pc::keyboard_data), 0x81) << "pressed and released";
  EXPECT_FALSE(status(m));
}

TEST(BiosKeyboard, StandardServicesReportGreyKeysAsPlainOnes) {
  test_support::FreshMachine m;
  keys(m, {0xE0, 0x48, 0xE0, 0x1C, 0xE0, 0x1C, 0x1E});  // grey up, keypad Enter twice, a
  EXPECT_EQ(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x0100}).ax, 0x4800);
  EXPECT_EQ(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x0000}).ax, 0x4800);
  EXPECT_EQ(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000}).ax, 0xE00D);
  EXPECT_EQ(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x0000}).ax, 0x1C0D);
  EXPECT_EQ(m.interrupt(pc::Vector::keyboard_bios, {.ax = 0x0000}).ax, 0x1E61);
}

}  // namespace
