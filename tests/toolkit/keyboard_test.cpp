// The keyboard: poll_scancode, read_key and drain_keys.
#include "toolkit/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"
#include "tests/support/fake_host.h"
#include "tests/support/fresh_machine.h"

namespace {

using pc::TraceKind;

// Feeds raw bytes in order, as the keyboard would send them. An ordinary key's release is its
// press code plus 0x80: 0x1E, 0x9E is a pressed and let go. The bytes reach both poll_scancode()
// and the BIOS key buffer.
void keys(pc::Machine& m, std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    m.keyboard().receive(b);
  }
}

TEST(PollScancode, IsTheLastByteMinusOne) {
  struct Case {
    const char* what;
    std::initializer_list<std::uint8_t> bytes;
    // The subtraction is in 8 bits, so a last byte of 0x00 wraps to 0xFF.
    std::uint8_t poll;
  };
  const Case cases[] = {
      {"Escape down", {0x01}, 0x00},
      {"Escape held: repeats", {0x01, 0x01, 0x01}, 0x00},
      {"Escape pressed and released between polls", {0x01, 0x81}, 0x80},
      {"another key pressed while Escape is held", {0x01, 0x1E}, 0x1D},
      {"another key released while Escape is held", {0x01, 0x1E, 0x01, 0x9E}, 0x9D},
      {"a last byte of 0x00", {0x00}, 0xFF},
      {"an extended key's prefix", {0xE0}, 0xDF},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so that no byte is left from the one before.
    test_support::FreshMachine m;
    keys(m, c.bytes);
    EXPECT_EQ(toolkit::poll_scancode(), c.poll) << c.what;
    // Polling does not use the byte up: with nothing new received, the answer stays the same.
    EXPECT_EQ(toolkit::poll_scancode(), c.poll) << c.what << ", polled again";
  }
  const test_support::FreshMachine machine;
  EXPECT_EQ(toolkit::poll_scancode(), 0xA9) << "after boot: the self-test byte 0xAA";
}

TEST(PollScancode, IsOnePortReadAndLeavesTheBiosBufferAlone) {
  test_support::FreshMachine m;
  keys(m, {0x1E, 0x9E, 0x30, 0xB0, 0x01});
  // Tracing starts once the bytes are in, so the ten events counted below are the polls alone.
  m.trace().enable(true);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(toolkit::poll_scancode(), 0);
  }
  m.trace().enable(false);
  ASSERT_EQ(m.trace().events().size(), 10U);
  for (const pc::TraceEvent& e : m.trace().events()) {
    EXPECT_EQ(e.kind, TraceKind::port_read);
    EXPECT_EQ(e.address, 0x60);
  }
  EXPECT_EQ(m.bios_keyboard().count(), 3U) << "a, b and Escape stay buffered";
  // A key word has the scancode in its high byte and the character in its low byte: Escape is 0x01
  // and 0x1B. The two releases added no words.
  EXPECT_EQ(toolkit::drain_keys(), 0x011B);
}

TEST(DrainKeys, EmptyBufferReturnsZeroAtOnce) {
  test_support::FreshMachine m;
  m.trace().enable(true);
  EXPECT_EQ(toolkit::drain_keys(), 0);
  m.trace().enable(false);
  const std::vector<pc::TraceEvent> expected = {
      {.kind = TraceKind::interrupt, .address = 0x16, .registers = {.ax = 0x1100}}};
  EXPECT_EQ(m.trace().events(), expected) << "one status call, no read";
}

TEST(DrainKeys, TakesEveryKeyAndReturnsTheLast) {
  test_support::FreshMachine m;
  keys(m, {0x1E, 0x9E, 0x30, 0xB0, 0x2E, 0xAE});  // a, b, c
  m.trace().enable(true);
  EXPECT_EQ(toolkit::drain_keys(), 0x2E63);
  m.trace().enable(false);
  EXPECT_EQ(m.bios_keyboard().count(), 0U);
  std::vector<std::uint16_t> functions;
  for (const pc::TraceEvent& e : m.trace().events()) {
    functions.push_back(e.registers.ax);
  }
  // A status call (0x1100) comes before each read (0x1000), since a read of an empty buffer would
  // wait. Three keys take three such pairs and a last status call that finds nothing: seven calls.
  EXPECT_EQ(functions,
            (std::vector<std::uint16_t>{0x1100, 0x1000, 0x1100, 0x1000, 0x1100, 0x1000, 0x1100}));
  EXPECT_EQ(toolkit::drain_keys(), 0);
}

TEST(ReadKey, TakesTheNextKeyWord) {
  test_support::FreshMachine m;
  // Shift adds no word of its own but changes the next one: the low byte is 0x41, 'A', instead of
  // 0x61.
  keys(m, {0x2A, 0x1E, 0xAA, 0x1C});  // Shift+a, Enter
  EXPECT_EQ(toolkit::read_key(), 0x1E41);
  EXPECT_EQ(toolkit::read_key(), 0x1C0D);
  EXPECT_EQ(m.bios_keyboard().count(), 0U);
}

TEST(ReadKey, WaitsForTheFrontEndWhenNothingIsBuffered) {
  test_support::FreshMachine m;
  test_support::FakeHost typist;  // who presses x when the program waits
  // The key arrives only during the wait, so read_key() must ask the host once and then return
  // what was typed.
  typist.on_wait_for_key = test_support::type_key(0x2D);
  m.attach(&typist);
  EXPECT_EQ(toolkit::read_key(), 0x2D78);
  EXPECT_EQ(typist.waits, 1U);
  // Detached while typist still exists: declared after m, it is destroyed first.
  m.attach(nullptr);
  // The baseline front end answers with Escape, so nothing hangs.
  EXPECT_EQ(toolkit::read_key(), 0x011B);
}

}  // namespace
