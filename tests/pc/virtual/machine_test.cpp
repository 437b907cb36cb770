// The machine's bus: unmapped ports, and the trace of what a program asked.
#include "pc/virtual/machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "pc/ports.h"
#include "tests/support/fresh_machine.h"

namespace {

using pc::TraceEvent;
using pc::TraceKind;

// Drives one machine through its ports, interrupts, memory peeks and clock, and checks both what
// comes back and what the trace recorded. Each test that needs a machine builds its own
// FreshMachine, so no state passes between tests. The trace tests switch recording on around the
// requests they care about and compare the events by value, so the order of requests in a test is
// part of what it checks.
TEST(Machine, AnUnmappedPortReadsFF) {
  test_support::FreshMachine m;
  for (const std::uint16_t port :
       std::initializer_list<std::uint16_t>{0x0000, 0x0061, 0x0201, 0x0378, 0x03DB, 0xFFFF}) {
    m.out8(port, 0x12);  // nothing listens
    EXPECT_EQ(m.in8(port), 0xFF) << "port 0x" << std::hex << port;
  }
  // Starting from zeros shows that the block read itself wrote the 0xFF bytes.
  std::uint8_t bytes[3] = {};
  m.in_block(0x0378, bytes);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[2], 0xFF);
}

TEST(Machine, BootReturnsEveryDeviceToPowerOn) {
  // Booted with 5 ticks here and 7 below, so the last check tells the second configuration from
  // the first.
  test_support::FreshMachine m({.tick_count = 5});
  m.interrupt(pc::Vector::video_bios, {.ax = 0x0013});
  m.video_memory()[100] = 1;
  m.out8(pc::dac_write_index, 3);
  m.out8(pc::dac_data, 9);
  m.keyboard().receive(0x1E);
  m.clock().advance_ns(5'000'000'000);

  m.boot({.tick_count = 7});
  EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::text_80x25);
  EXPECT_EQ(m.video_memory()[100], 0);
  // Level 9 is the red of entry 3 (3 * 3), the one level the data write above changed.
  EXPECT_EQ(m.dac().levels()[9], pc::default_dac_palette()[9]);
  EXPECT_EQ(m.in8(pc::keyboard_data), 0xAA);
  EXPECT_EQ(m.bios_keyboard().count(), 0U);
  EXPECT_EQ(m.clock().now_ns(), 0U);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 7U);
}

TEST(Trace, RecordsWhatTheProgramAsked) {
  test_support::FreshMachine m({.tick_count = 0x01020304});
  m.trace().enable(true);
  m.out8(pc::dac_write_index, 4);
  // Six bytes fill entries 4 and 5. A block event holds only the byte count, so the data is
  // checked apart, by reading it back.
  const std::uint8_t out[] = {1, 2, 3, 4, 5, 6};
  m.out_block(pc::dac_data, out);
  m.out8(pc::dac_read_index, 4);
  std::uint8_t in[6] = {};
  m.in_block(pc::dac_data, in);
  const std::uint8_t scan = m.in8(pc::keyboard_data);
  const pc::Registers regs{.ax = 0x0013, .bx = 1, .cx = 2, .dx = 3};
  m.interrupt(pc::Vector::video_bios, regs);
  // Function 0x03 answers in bx, cx and dx, yet the expected event sets only ax: an interrupt is
  // recorded with the registers passed in.
  m.interrupt(pc::Vector::mouse_driver, {.ax = 0x0003});
  m.peek32(0x40, 0x6C);
  // A memory read records its width, not what it found: 1 for peek8, 4 for peek32.
  m.peek8(0xA000, 0x1234);
  m.out8(0x0378, 0x55);
  m.trace().enable(false);
  m.in8(pc::keyboard_data);  // not recorded

  const std::vector<TraceEvent> expected = {
      {.kind = TraceKind::port_write, .address = 0x3C8, .value = 4},
      {.kind = TraceKind::block_write, .address = 0x3C9, .value = 6},
      {.kind = TraceKind::port_write, .address = 0x3C7, .value = 4},
      {.kind = TraceKind::block_read, .address = 0x3C9, .value = 6},
      {.kind = TraceKind::port_read, .address = 0x60, .value = scan},
      {.kind = TraceKind::interrupt, .address = 0x10, .registers = regs},
      {.kind = TraceKind::interrupt, .address = 0x33, .registers = {.ax = 0x0003}},
      {.kind = TraceKind::memory_read, .address = 0x6C, .value = 4, .segment = 0x40},
      {.kind = TraceKind::memory_read, .address = 0x1234, .value = 1, .segment = 0xA000},
      {.kind = TraceKind::port_write, .address = 0x378, .value = 0x55},
  };
  EXPECT_EQ(m.trace().events(), expected);
  EXPECT_EQ(scan, 0xAA);
  EXPECT_EQ(std::vector<std::uint8_t>(in, in + 6), std::vector<std::uint8_t>(out, out + 6));
}

TEST(Trace, AReadRecordsTheValueRead) {
  test_support::FreshMachine m;
  m.keyboard().receive(0x2C);
  // Enabled only after the key has arrived, so the list holds just the two reads below.
  m.trace().enable(true);
  m.in8(pc::keyboard_data);
  m.in8(0x0201);
  ASSERT_EQ(m.trace().events().size(), 2U);
  EXPECT_EQ(m.trace().events()[0].value, 0x2CU);
  EXPECT_EQ(m.trace().events()[1].value, 0xFFU);
}

TEST(Trace, OffRecordsNothingAndBootKeepsTheSetting) {
  test_support::FreshMachine m;
  m.in8(pc::input_status);
  m.interrupt(pc::Vector::video_bios, {.ax = 0x0013});
  m.peek32(0x40, 0x6C);
  EXPECT_TRUE(m.trace().events().empty());

  m.trace().enable(true);
  m.boot();
  EXPECT_TRUE(m.trace().enabled());
  m.in8(pc::input_status);
  // A count of 1 also shows that the boot left no events of its own in the list.
  EXPECT_EQ(m.trace().events().size(), 1U);
  m.trace().enable(false);
}

TEST(Trace, EventsPrintReadably) {
  const auto text = [](const TraceEvent& e) {
    std::ostringstream os;
    // A hex base left set on the stream would print this 42 as 2a.
    os << e << ' ' << 42;  // the stream's own formatting is left alone
    return os.str();
  };
  EXPECT_EQ(text({.kind = TraceKind::port_write, .address = 0x3C8, .value = 4}),
            "out 0x3C8 <- 0x04 42");
  EXPECT_EQ(text({.kind = TraceKind::port_read, .address = 0x60, .value = 0xAA}),
            "in 0x060 -> 0xAA 42");
  // A block's value is a count and prints in decimal, while addresses and port values print in
  // hex.
  EXPECT_EQ(text({.kind = TraceKind::block_write, .address = 0x3C9, .value = 768}),
            "outsb 0x3C9, 768 bytes 42");
  EXPECT_EQ(text({.kind = TraceKind::interrupt, .address = 0x10, .registers = {.ax = 0x13}}),
            "int 0x10 ax=0x0013 bx=0x0000 cx=0x0000 dx=0x0000 flags=0x0000 42");
  EXPECT_EQ(text({.kind = TraceKind::memory_read, .address = 0x6C, .value = 4, .segment = 0x40}),
            "peek 0x0040:0x006C, 4 bytes 42");
}

}  // namespace
