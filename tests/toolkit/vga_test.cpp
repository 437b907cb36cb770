// Mode switch, the draw page, pixels, page copy and retrace wait.
#include "toolkit/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"
#include "tests/support/fake_host.h"
#include "tests/support/fresh_machine.h"

namespace {

using pc::TraceEvent;
using pc::TraceKind;

// Checks mode switches, drawing, copying to the screen and waiting for the retrace on a virtual
// VGA. A mode switch also decides where pixels go: it sets the shared draw_page to video memory or
// to a page of the caller's, put_pixel and get_pixel then work on that page, and copy_to_screen
// brings it to video memory. Because draw_page outlives a test, tests that use a page of their own
// finish by switching back to the Screen. The retrace tests drive the clock by polling the status
// port.
std::vector<pc::Registers> interrupts(pc::Machine& m) {
  std::vector<pc::Registers> calls;
  for (const TraceEvent& e : m.trace().events()) {
    if (e.kind == TraceKind::interrupt) {
      EXPECT_EQ(e.address, 0x10);
      calls.push_back(e.registers);
    }
  }
  return calls;
}

// A read of the input status counts as a touch because it resets port 0x3C0 to expect an index,
// the first step in programming the attribute controller. Writes to that port do not count.
bool touches_attributes(pc::Machine& m) {
  return std::any_of(m.trace().events().begin(), m.trace().events().end(), [](const TraceEvent& e) {
    return e.address == pc::attribute_index_value || e.address == pc::attribute_value_read ||
           (e.address == pc::input_status && e.kind == TraceKind::port_read);
  });
}

// Copies registers 0x00 to 0x14: sixteen palette registers, then the five control registers from
// mode control on.
std::array<std::uint8_t, 21> attribute_registers(pc::Machine& m) {
  std::array<std::uint8_t, 21> regs{};
  for (std::size_t i = 0; i < regs.size(); ++i) {
    regs[i] = m.attributes().reg(i);
  }
  return regs;
}

// Palette registers 1..15 select DAC entries 1..15, register 0 keeps the
// BIOS's 0, and the mode control register loses only its blink bit (0x0C).
constexpr std::array<std::uint8_t, 21> text_set_up = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                      0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                      0x0E, 0x0F, 0x04, 0x00, 0x0F, 0x08, 0x00};
// What the BIOS leaves for mode 0x13.
constexpr std::array<std::uint8_t, 21> graphics_bios = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                        0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                        0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};

// attributes_touched is kept apart from attributes, since final values alone cannot tell registers
// left alone from registers rewritten with the same values.
struct ModeCase {
  int flags;
  pc::VideoMode mode;
  pc::TextFont font;
  std::vector<pc::Registers> bios_calls;
  std::array<std::uint8_t, 21> attributes;
  bool attributes_touched;
};

class SetVideoMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SetVideoMode, LeavesModeFontAndAttributeController) {
  const ModeCase& c = GetParam();
  test_support::FreshMachine m;
  m.trace().enable(true);
  toolkit::set_video_mode(c.flags);
  m.trace().enable(false);

  EXPECT_EQ(m.video_bios().mode(), c.mode);
  EXPECT_EQ(m.video_bios().font(), c.font);
  // Compares the full list, so a superfluous font call in graphics mode would fail here.
  EXPECT_EQ(interrupts(m), c.bios_calls);
  EXPECT_EQ(attribute_registers(m), c.attributes);
  EXPECT_EQ(touches_attributes(m), c.attributes_touched);
  // Programming the palette blanks the display, so this fails if the set-up ends without turning
  // it on again.
  EXPECT_TRUE(m.attributes().display_enabled());
  EXPECT_EQ(toolkit::draw_page.data(), m.video_memory().data()) << "the Screen is the draw page";
}

// The BIOS mode is the low byte of 3 + 16 * flags: 0 gives 0x03 and 1 gives 0x13. Flag 16 falls
// out of that byte, 3 + 256 = 0x103, and asks instead for the 8x8 font through a second call, AX =
// 0x1112. With 17 the mode is graphics and no font call is made.
INSTANTIATE_TEST_SUITE_P(Flags, SetVideoMode,
                         ::testing::Values(ModeCase{0,
                                                    pc::VideoMode::text_80x25,
                                                    pc::TextFont::rom_8x16,
                                                    {{.ax = 0x0003}},
                                                    text_set_up,
                                                    true},
                                           ModeCase{1,
                                                    pc::VideoMode::graphics_320x200,
                                                    pc::TextFont::rom_8x16,
                                                    {{.ax = 0x0013}},
                                                    graphics_bios,
                                                    false},
                                           ModeCase{16,
                                                    pc::VideoMode::text_80x25,
                                                    pc::TextFont::rom_8x8,
                                                    {{.ax = 0x0003}, {.ax = 0x1112, .bx = 0x0000}},
                                                    text_set_up,
                                                    true},
                                           ModeCase{17,
                                                    pc::VideoMode::graphics_320x200,
                                                    pc::TextFont::rom_8x16,
                                                    {{.ax = 0x0013}},
                                                    graphics_bios,
                                                    false}),
                         [](const ::testing::TestParamInfo<ModeCase>& param) {
                           return "flags_" + std::to_string(param.param.flags);
                         });

TEST(SetVideoMode, TextModeProgramsTheAttributeControllerAsSpecified) {
  test_support::FreshMachine m;
  m.trace().enable(true);
  toolkit::set_video_mode(0);
  m.trace().enable(false);
  // The status byte depends on the moment of the read, so its value is taken from the trace
  // itself; what is checked is that the read comes right after the interrupt. at(1) throws if
  // there is no such event.
  std::vector<TraceEvent> expected = {
      {.kind = TraceKind::interrupt, .address = 0x10, .registers = {.ax = 0x0003}},
      {.kind = TraceKind::port_read, .address = 0x3DA, .value = m.trace().events().at(1).value},
  };
  // Counts down from 15 because the order of the writes is compared too. Register 0 is left out,
  // and stopping at 1 keeps the unsigned counter from wrapping.
  for (std::uint32_t i = 15; i >= 1; --i) {
    // Index bytes without the palette-address-source bit: the display is blanked.
    expected.push_back({.kind = TraceKind::port_write, .address = 0x3C0, .value = i});
    // Port 0x3C0 takes index and data in turn: the first write selects register i, the second
    // stores DAC entry i in it.
    expected.push_back({.kind = TraceKind::port_write, .address = 0x3C0, .value = i});
  }
  // 0x30 is index 0x10, mode control, plus 0x20, the bit that turns the display on again.
  expected.push_back({.kind = TraceKind::port_write, .address = 0x3C0, .value = 0x30});
  expected.push_back({.kind = TraceKind::port_read, .address = 0x3C1, .value = 0x0C});
  // 0x0C without the blink bit 0x08 is 0x04. Reading through 0x3C1 does not disturb the index and
  // data turn, so this write is taken as data.
  expected.push_back({.kind = TraceKind::port_write, .address = 0x3C0, .value = 0x04});
  EXPECT_EQ(m.trace().events(), expected);
}

TEST(SetVideoMode, FlagBitThreeKeepsVideoMemory) {
  test_support::FreshMachine m;
  m.video_memory()[1234] = 0x42;
  // Flag 8 becomes 16 * 8 = 0x80, the bit in the BIOS mode number that leaves video memory
  // uncleared.
  toolkit::set_video_mode(9);  // mode 3 + 16 * 9 = 0x93: 0x13, keep memory
  EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::graphics_320x200);
  EXPECT_EQ(m.video_memory()[1234], 0x42);
  toolkit::set_video_mode(1);
  EXPECT_EQ(m.video_memory()[1234], 0x00);
}

// A page of the caller's on the heap, so that a stray access is caught.
struct HeapPage {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(toolkit::page_bytes);
  // The Page refers to bytes without owning them, so the HeapPage has to live as long as it is the
  // draw page.
  toolkit::Page page() { return toolkit::Page{bytes.data(), toolkit::page_bytes}; }
};

TEST(SetVideoModePage, DrawsIntoThePageUntilCopied) {
  test_support::FreshMachine m;
  // Marks in both places tell the two apart: the switch has to clear the one in video memory and
  // leave the one in the page.
  m.video_memory()[500] = 0x33;
  HeapPage off;
  off.bytes[7] = 0x99;
  toolkit::set_video_mode_page(1, off.page());
  EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::graphics_320x200);
  EXPECT_EQ(m.video_memory()[500], 0) << "the BIOS cleared the Screen";
  EXPECT_EQ(off.bytes[7], 0x99) << "but not the caller's page";
  EXPECT_EQ(toolkit::draw_page.data(), off.bytes.data());

  toolkit::put_pixel(3, 4, 9);
  toolkit::put_pixel(319, 199, 10);
  EXPECT_EQ(off.bytes[4 * 320 + 3], 9);
  EXPECT_EQ(toolkit::get_pixel(319, 199), 10);
  EXPECT_EQ(m.video_memory()[4 * 320 + 3], 0) << "not on the screen yet";

  // The page ends at 320 * 200 = 64000; the marker in the 1536 bytes behind it shows a copy that
  // runs too far.
  std::fill(m.video_memory().begin() + 64000, m.video_memory().end(), std::uint8_t{0x77});
  const std::vector<std::uint8_t> page_before = off.bytes;
  toolkit::copy_to_screen();
  EXPECT_TRUE(std::equal(off.bytes.begin(), off.bytes.end(), m.video_memory().begin()));
  EXPECT_EQ(off.bytes, page_before);
  EXPECT_TRUE(std::all_of(m.video_memory().begin() + 64000, m.video_memory().end(),
                          [](std::uint8_t b) { return b == 0x77; }))
      << "nothing past the page";

  // The next mode switch makes the Screen the draw page again.
  toolkit::set_video_mode(1);
  EXPECT_EQ(toolkit::draw_page.data(), m.video_memory().data());
}

TEST(SetVideoModePage, TextModeSetUpAppliesToo) {
  test_support::FreshMachine m;
  HeapPage off;
  toolkit::set_video_mode_page(16, off.page());
  EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::text_80x25);
  EXPECT_EQ(m.video_bios().font(), pc::TextFont::rom_8x8);
  EXPECT_EQ(attribute_registers(m), text_set_up);
  EXPECT_EQ(toolkit::draw_page.data(), off.bytes.data());
  // off is freed when the test ends, and draw_page would still point into it without this switch.
  toolkit::set_video_mode(1);
}

TEST(CopyToScreen, WithTheScreenAsDrawPageChangesNothing) {
  test_support::FreshMachine m;
  toolkit::set_video_mode(1);
  for (int i = 0; i < 65536; ++i) {
    // Neighbouring bytes differ by 7, so a copy shifted by a few bytes would show. The loop also
    // fills the part behind the page.
    m.video_memory()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  }
  const std::vector<std::uint8_t> before(m.video_memory().begin(), m.video_memory().end());
  // Source and destination are the same memory here.
  toolkit::copy_to_screen();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), m.video_memory().begin()));
}

class Pixels : public ::testing::Test {
 protected:
  // Makes this machine's Screen the draw page and clears it; an earlier test may have left
  // draw_page elsewhere.
  void SetUp() override { toolkit::set_video_mode(1); }
  test_support::FreshMachine machine_;
};

TEST_F(Pixels, OffsetIsYTimes320PlusX) {
  struct Case {
    int x, y;
    std::size_t offset;
  };
  const Case cases[] = {{0, 0, 0}, {319, 0, 319}, {0, 1, 320}, {5, 5, 1605}, {319, 199, 63999}};
  for (const Case& c : cases) {
    std::fill(machine_.video_memory().begin(), machine_.video_memory().end(), std::uint8_t{0});
    toolkit::put_pixel(c.x, c.y, 0xA5);
    // Scans the whole video memory, not just the target, to catch a second write: (5, 5) may
    // change byte 5 * 320 + 5 = 1605 and no other.
    for (std::size_t i = 0; i < pc::video_memory_bytes; ++i) {
      ASSERT_EQ(machine_.video_memory()[i], i == c.offset ? 0xA5 : 0) << c.x << ", " << c.y;
    }
    EXPECT_EQ(toolkit::get_pixel(c.x, c.y), 0xA5);
  }
}

TEST_F(Pixels, OnlyTheLowByteOfTheColourCounts) {
  toolkit::put_pixel(5, 5, 0x1FF);
  EXPECT_EQ(toolkit::get_pixel(5, 5), 0xFF);
  toolkit::put_pixel(6, 5, -1);
  EXPECT_EQ(toolkit::get_pixel(6, 5), 0xFF);
  toolkit::put_pixel(7, 5, 0x1234);
  EXPECT_EQ(toolkit::get_pixel(7, 5), 0x34);
  // The 0x12 of 0x1234 must not spill into the next pixel.
  EXPECT_EQ(toolkit::get_pixel(8, 5), 0);
}

TEST_F(Pixels, OffThePageReadsZeroAndWritesNothing) {
  HeapPage off;
  // Not zero, so a get_pixel that returns 0 cannot have read it from the page.
  std::fill(off.bytes.begin(), off.bytes.end(), std::uint8_t{0x55});
  toolkit::set_video_mode_page(1, off.page());
  // Each of these, unchecked, would land on the page or just past it.
  const std::pair<int, int> outside[] = {{320, 0},  {-1, 1},     {0, 200},    {0, -1},
                                         {-1, -1},  {319, 200},  {320, 199},  {640, 0},
                                         {-320, 1}, {100000, 0}, {0, -100000}};
  // A check on the offset alone would not do: (-1, 1) gives 320 - 1 = 319, a valid byte at the end
  // of row 0. (320, 199) gives 64000, the first byte past the page.
  for (const auto& [x, y] : outside) {
    EXPECT_EQ(toolkit::get_pixel(x, y), 0) << x << ", " << y;
    toolkit::put_pixel(x, y, 0x11);
  }
  EXPECT_TRUE(
      std::all_of(off.bytes.begin(), off.bytes.end(), [](std::uint8_t b) { return b == 0x55; }));
  toolkit::set_video_mode(1);
}

// Under this front end every status read takes one microsecond.
constexpr std::uint64_t step_ns = 1000;

// The length of one refresh at 70 Hz, about 14.29 ms.
constexpr double refresh_ns = 1e9 / 70;

// The address check makes sure that the wait polls the status port and does nothing else that is
// traced.
std::vector<std::uint8_t> status_reads(pc::Machine& m) {
  std::vector<std::uint8_t> values;
  for (const TraceEvent& e : m.trace().events()) {
    EXPECT_EQ(e.address, pc::input_status);
    values.push_back(static_cast<std::uint8_t>(e.value));
  }
  return values;
}

TEST(WaitRetrace, ReturnsAtTheStartOfARetrace) {
  test_support::FreshMachine m;
  test_support::FakeHost host;
  // The hook moves the clock 1 us with each poll, so the wait gets to the retrace after roughly
  // 13,100 reads.
  host.on_retrace_poll = test_support::advance_clock(step_ns);
  m.attach(&host);
  m.trace().enable(true);
  toolkit::wait_retrace();
  m.trace().enable(false);
  // host is declared after m and destroyed before it, so the machine must let go of it first.
  m.attach(nullptr);
  const std::vector<std::uint8_t> reads = status_reads(m);
  // The check on the last read but one needs at least two reads.
  ASSERT_GE(reads.size(), 2U);
  // Bit 0x08 of the status is set during the vertical retrace.
  EXPECT_NE(reads.back() & 0x08, 0);
  EXPECT_EQ(reads[reads.size() - 2] & 0x08, 0) << "set by the last read only";
  // 412 of 449 lines into the first refresh.
  EXPECT_NEAR(static_cast<double>(m.clock().now_ns()), refresh_ns * 412 / 449, 2000);
}

TEST(WaitRetrace, CalledDuringARetraceWaitsForTheNextOne) {
  test_support::FreshMachine m;
  test_support::FakeHost host;
  host.on_retrace_poll = test_support::advance_clock(step_ns);
  m.attach(&host);
  // Polls up to the first read inside a retrace, which fixes the start time to within one step.
  while ((pc::in8(pc::input_status) & 0x08) == 0) {
  }
  const std::uint64_t retrace_start = m.clock().now_ns();
  for (int i = 0; i < 20; ++i) {  // 20 us into the retrace
    ASSERT_NE(pc::in8(pc::input_status) & 0x08, 0);
  }
  m.trace().enable(true);
  toolkit::wait_retrace();
  m.trace().enable(false);
  m.attach(nullptr);

  const std::vector<std::uint8_t> reads = status_reads(m);
  // Three reads are the least that can show the sequence wanted: in the retrace, out of it, in the
  // next.
  ASSERT_GE(reads.size(), 3U);
  EXPECT_NE(reads.front() & 0x08, 0) << "the call began in a retrace";
  EXPECT_EQ(reads[reads.size() - 2] & 0x08, 0);
  EXPECT_NE(reads.back() & 0x08, 0);
  // Measured from the start of the retrace, not from the call, so the 20 us spent before it do not
  // matter. The tolerance is two polls.
  EXPECT_NEAR(static_cast<double>(m.clock().now_ns() - retrace_start), refresh_ns, 2000)
      << "one refresh later, not at once";
}

TEST(WaitRetrace, EndsUnderTheBaselineHost) {
  test_support::FreshMachine m;
  // No host is attached, so the machine's own default has to let time pass during the polls, or
  // the loop would not end. The first wait stops 412 / 449 into the first refresh and the second
  // one refresh later, together about 27.39 ms.
  toolkit::wait_retrace();
  toolkit::wait_retrace();
  EXPECT_NEAR(static_cast<double>(m.clock().now_ns()), refresh_ns * (1 + 412.0 / 449), 40000);
}

}  // namespace
