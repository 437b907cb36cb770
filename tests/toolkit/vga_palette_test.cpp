// Loading, fading and reading the DAC.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

// Beside the type, where the comparisons of gtest and std::vector look.
namespace toolkit {
// Loads, fades and reads back DAC entries through the toolkit, then checks both what the DAC holds
// and which port accesses got it there. A test usually takes a snapshot of the DAC, traces a
// single toolkit call, and switches the trace off before looking at the entries. The trace shows
// the index write followed by the data, whose bytes are counted whether they went out singly or as
// a block. The two operators let gtest compare colours and print them when a check fails.
bool operator==(const Rgb6& a, const Rgb6& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// Widened to int because a stream prints an 8-bit value as a character.
std::ostream& operator<<(std::ostream& os, const Rgb6& c) {
  return os << '(' << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ')';
}
}  // namespace toolkit

namespace {

using pc::TraceEvent;
using pc::TraceKind;

// Turns the support helper's three components into an Rgb6, so that entries compare directly with
// the colours given to the toolkit.
Rgb6 dac_entry(pc::Machine& m, std::size_t entry) {
  const auto [red, green, blue] = test_support::dac_entry(m, entry);
  return {red, green, blue};
}

// A copy of the 256 entries; taken before a call, it shows afterwards what the call left alone.
std::vector<Rgb6> dac(pc::Machine& m) {
  std::vector<Rgb6> entries;
  for (std::size_t i = 0; i < 256; ++i) {
    entries.push_back(dac_entry(m, i));
  }
  return entries;
}

// Components stay within 0 to 63, so the DAC's six bits hold them exactly. Entry 0 is (0, 21, 63)
// and entry 1 is (1, 22, 62); the sequence repeats after 64 entries. Where i passes 63, 63 - i
// wraps as unsigned, which does no harm to the remainder by 64.
std::vector<Rgb6> distinct_colours(std::size_t count) {
  std::vector<Rgb6> colours;
  for (std::size_t i = 0; i < count; ++i) {
    colours.push_back({static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i + 21) % 64),
                       static_cast<std::uint8_t>((63 - i) % 64)});
  }
  return colours;
}

// The bytes that reached the DAC's data port, in 0x3C9 writes and blocks.
std::uint32_t data_bytes_written(pc::Machine& m) {
  std::uint32_t bytes = 0;
  for (const TraceEvent& e : m.trace().events()) {
    if (e.address == pc::dac_data && e.kind == TraceKind::port_write) {
      ++bytes;
    } else if (e.address == pc::dac_data && e.kind == TraceKind::block_write) {
      // For a block the event's value is its length in bytes, not the data, so it is added instead
      // of counted as one.
      bytes += e.value;
    }
  }
  return bytes;
}

TEST(SetPaletteEntry, LoadsOneEntryFromTheLowBytes) {
  test_support::FreshMachine m;
  m.trace().enable(true);
  // Entry and components have bits above the low byte: 0x105 selects entry 5, 0x140 goes out as
  // 0x40 and 0x13F as 0x3F.
  toolkit::set_palette_entry(0x105, 0x140, 63, 0x13F);
  m.trace().enable(false);
  EXPECT_EQ(dac_entry(m, 5), (Rgb6{0, 63, 63})) << "0x40 keeps its low six bits, 0";
  // The port receives the whole low byte, 0x40; dropping the upper two bits is left to the DAC.
  const std::vector<TraceEvent> expected = {
      {.kind = TraceKind::port_write, .address = 0x3C8, .value = 0x05},
      {.kind = TraceKind::port_write, .address = 0x3C9, .value = 0x40},
      {.kind = TraceKind::port_write, .address = 0x3C9, .value = 0x3F},
      {.kind = TraceKind::port_write, .address = 0x3C9, .value = 0x3F},
  };
  EXPECT_EQ(m.trace().events(), expected);
}

TEST(SetPalette, LoadsAWholePaletteAsOneBlock) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> palette = distinct_colours(256);
  m.trace().enable(true);
  toolkit::set_palette(0, 256, palette);
  m.trace().enable(false);
  EXPECT_EQ(dac(m), palette);
  // One index write is enough, as the DAC moves to the next entry after three bytes: 256 * 3 =
  // 768.
  const std::vector<TraceEvent> expected = {
      {.kind = TraceKind::port_write, .address = 0x3C8, .value = 0},
      {.kind = TraceKind::block_write, .address = 0x3C9, .value = 768},
  };
  EXPECT_EQ(m.trace().events(), expected);
}

TEST(SetPalette, WrapsFrom255To0AndReadsBack) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> before = dac(m);
  const std::vector<Rgb6> colours = distinct_colours(10);
  m.trace().enable(true);
  toolkit::set_palette(250, 10, colours);
  m.trace().enable(false);
  for (std::size_t i = 0; i < 10; ++i) {
    // Colours 0 to 5 land in entries 250 to 255 and colours 6 to 9 in 0 to 3, which makes 249 and
    // 4 the untouched neighbours checked next.
    EXPECT_EQ(dac_entry(m, (250 + i) % 256), colours[i]) << i;
  }
  EXPECT_EQ(dac_entry(m, 249), before[249]);
  EXPECT_EQ(dac_entry(m, 4), before[4]);
  // The wrap needs no second index write: the DAC's 8-bit index runs from 255 to 0 by itself
  // within the 30 bytes.
  const std::vector<TraceEvent> loaded = {
      {.kind = TraceKind::port_write, .address = 0x3C8, .value = 250},
      {.kind = TraceKind::block_write, .address = 0x3C9, .value = 30},
  };
  EXPECT_EQ(m.trace().events(), loaded);

  // Without the clear, the events of the load would still stand in front of those of the read.
  m.trace().clear();
  m.trace().enable(true);
  std::vector<Rgb6> back(10);
  toolkit::get_palette(250, 10, back);
  m.trace().enable(false);
  EXPECT_EQ(back, colours);
  // Reading sets its start through 0x3C7, loading through 0x3C8; the data port is the same for
  // both.
  const std::vector<TraceEvent> read = {
      {.kind = TraceKind::port_write, .address = 0x3C7, .value = 250},
      {.kind = TraceKind::block_read, .address = 0x3C9, .value = 30},
  };
  EXPECT_EQ(m.trace().events(), read);
}

TEST(SetPalette, TheLowByteOfFirstCounts) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> colours = distinct_colours(2);
  // 0x1FF & 0xFF = 255, so the second colour wraps to entry 0.
  toolkit::set_palette(0x1FF, 2, colours);
  EXPECT_EQ(dac_entry(m, 255), colours[0]);
  EXPECT_EQ(dac_entry(m, 0), colours[1]);
  std::vector<Rgb6> back(2);
  toolkit::get_palette(0x2FF, 2, back);
  EXPECT_EQ(back, colours);
}

TEST(SetPalette, CountZeroLoadsNothing) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> before = dac(m);
  const std::vector<Rgb6> colours = distinct_colours(256);
  m.trace().enable(true);
  toolkit::set_palette(17, 0, colours);
  m.trace().enable(false);
  EXPECT_EQ(dac(m), before);
  EXPECT_EQ(data_bytes_written(m), 0U);
  // The index would have moved past 17 if a full colour had followed it.
  EXPECT_EQ(m.in8(pc::dac_write_index), 17) << "only the index was written";

  // The marker colour shows that a read of count 0 leaves the caller's span as it was.
  std::vector<Rgb6> back(3, Rgb6{9, 9, 9});
  toolkit::get_palette(0, 0, back);
  EXPECT_EQ(back, std::vector<Rgb6>(3, Rgb6{9, 9, 9}));
}

// The span bounds every transfer: count may ask for more than it holds.
TEST(PaletteSpans, MoveAtMostAsManyEntriesAsTheSpanHolds) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> before = dac(m);
  const std::vector<Rgb6> four = distinct_colours(4);

  m.trace().enable(true);
  toolkit::set_palette(0, 256, four);
  m.trace().enable(false);
  // The count asks for 256 entries but the span holds 4, so 4 * 3 = 12 bytes go out.
  EXPECT_EQ(data_bytes_written(m), 12U);
  std::vector<Rgb6> expected = before;
  std::copy(four.begin(), four.end(), expected.begin());
  EXPECT_EQ(dac(m), expected);

  // 128 blends and 256 passes the colours unchanged; the span has to limit both. Entries 100 to
  // 103 are loaded, so 104 is the first that must keep its old colour.
  for (const std::uint16_t level : {std::uint16_t{128}, std::uint16_t{256}}) {
    m.trace().clear();
    m.trace().enable(true);
    toolkit::set_palette_faded(100, 256, four, 0, 0, 0, level);
    m.trace().enable(false);
    EXPECT_EQ(data_bytes_written(m), 12U) << level;
    EXPECT_EQ(dac_entry(m, 104), before[104]) << level;
  }

  std::vector<Rgb6> two(2, Rgb6{1, 1, 1});
  m.trace().clear();
  m.trace().enable(true);
  toolkit::get_palette(0, 256, two);
  m.trace().enable(false);
  // Entries 0 and 1 still hold the first load, since the fades went to 100 and up.
  EXPECT_EQ(two, (std::vector<Rgb6>{four[0], four[1]}));
  // An ASSERT, because the next check indexes the second event.
  ASSERT_EQ(m.trace().events().size(), 2U);
  EXPECT_EQ(m.trace().events()[1].value, 6U) << "bytes read";

  // And a span longer than count moves only count entries.
  const std::vector<Rgb6> many = distinct_colours(256);
  toolkit::set_palette(0, 3, many);
  EXPECT_EQ(dac_entry(m, 3), four[3]);
}

// One fade at one level: expected lists what the DAC should hold for the entry that each of the
// colours is loaded into.
struct FadeCase {
  std::uint16_t level;
  std::vector<Rgb6> colours;
  Rgb6 target;
  std::vector<Rgb6> expected;
};

class SetPaletteFaded : public ::testing::TestWithParam<FadeCase> {};

TEST_P(SetPaletteFaded, BlendsTowardsTheTarget) {
  const FadeCase& c = GetParam();
  test_support::FreshMachine m;
  m.trace().enable(true);
  // Starting at 254 puts a third colour into entry 0, so the longer cases cover the wrap as well.
  toolkit::set_palette_faded(254, static_cast<int>(c.colours.size()), c.colours, c.target.red,
                             c.target.green, c.target.blue, c.level);
  m.trace().enable(false);
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(dac_entry(m, (254 + i) % 256), c.expected[i]) << "entry " << i;
  }
  const auto& events = m.trace().events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(),
            (TraceEvent{.kind = TraceKind::port_write, .address = 0x3C8, .value = 254}));
  // Holds for blended colours too, without settling whether they go out as single bytes or as a
  // block.
  EXPECT_EQ(data_bytes_written(m), 3 * c.colours.size());
  if (c.level >= 256) {
    // Unchanged, exactly as set_palette: one block.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1], (TraceEvent{.kind = TraceKind::block_write,
                                     .address = 0x3C9,
                                     .value = static_cast<std::uint32_t>(3 * c.colours.size())}));
  }
}

const Rgb6 purple{63, 0, 32};
const Rgb6 white{63, 63, 63};
const Rgb6 black{0, 0, 0};
const Rgb6 odd{1, 2, 3};

// Below 256, a component becomes (colour * level + target * (256 - level)) / 256, rounded down.
// For 32 towards 63 at 128 that is (4096 + 8064) / 256 = 47.5, stored as 47. At level 1 even 63
// towards 0 falls to 0, and at 255 the small components of odd each lose one.
INSTANTIATE_TEST_SUITE_P(
    Levels, SetPaletteFaded,
    ::testing::Values(
        // Level 0: every entry becomes the target.
        FadeCase{0, {purple, white, odd}, {10, 20, 30}, {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}}},
        // The worked values: (63, 0, 32) towards white at 128; 63 towards 0
        // gives 31 at 128 and 62 at 255.
        FadeCase{128, {purple, white}, white, {{63, 31, 47}, white}},
        FadeCase{128, {white, purple}, black, {{31, 31, 31}, {31, 0, 16}}},
        FadeCase{255, {white, odd}, black, {{62, 62, 62}, {0, 1, 2}}},
        FadeCase{1, {white}, black, {{0, 0, 0}}},
        // From 256 on the colours go in unchanged.
        FadeCase{256, {purple, odd, white}, black, {purple, odd, white}},
        FadeCase{1000, {purple, odd}, white, {purple, odd}},
        FadeCase{0xFFFF, {purple, odd}, {10, 20, 30}, {purple, odd}}),
    [](const ::testing::TestParamInfo<FadeCase>& param) {
      // gtest needs unique names, and level 128 occurs twice, so the index is added.
      return "level_" + std::to_string(param.param.level) + "_" + std::to_string(param.index);
    });

TEST(SetPaletteFaded, CountZeroLoadsNothing) {
  test_support::FreshMachine m;
  const std::vector<Rgb6> before = dac(m);
  const std::vector<Rgb6> colours = distinct_colours(256);
  // The three levels stand for target alone, a blend, and unchanged colours; count 0 has to stop
  // each of them.
  for (const std::uint16_t level : {std::uint16_t{0}, std::uint16_t{128}, std::uint16_t{256}}) {
    toolkit::set_palette_faded(0, 0, colours, 63, 63, 63, level);
    EXPECT_EQ(dac(m), before) << level;
  }
}

}  // namespace
