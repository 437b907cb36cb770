// The DAC as a program sees it through ports 0x3C7, 0x3C8 and 0x3C9.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// Writes and reads palette entries through the DAC's ports and checks how its write and read
// indexes move. An entry is three bytes, red, green and blue, so entry n starts at level 3 * n.
// Level3 groups the three so that one EXPECT_EQ compares a whole entry, and dac_entry fetches them
// through the shared test helper. Choosing an index starts at red, and the index moves on once
// blue has passed.
struct Level3 {
  std::uint8_t red, green, blue;
  bool operator==(const Level3&) const = default;
};

Level3 dac_entry(pc::Machine& m, std::size_t entry) {
  const auto [red, green, blue] = test_support::dac_entry(m, entry);
  return {red, green, blue};
}

TEST(VgaDac, WriteIndexMovesOnAfterEveryThirdByte) {
  test_support::FreshMachine m;
  m.out8(pc::dac_write_index, 7);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  const std::uint8_t index_after[] = {7, 7, 8, 8, 8};
  for (std::size_t i = 0; i < 5; ++i) {
    m.out8(pc::dac_data, bytes[i]);
    // Reading the index port between data bytes must not disturb the place within the entry;
    // otherwise entry 7 would not come out as 1, 2, 3.
    EXPECT_EQ(m.in8(pc::dac_write_index), index_after[i]) << "after byte " << i;
  }
  EXPECT_EQ(dac_entry(m, 7), (Level3{1, 2, 3}));
  // The next entry has taken the bytes that arrived so far.
  EXPECT_EQ(m.dac().levels()[8 * 3], 4);
  EXPECT_EQ(m.dac().levels()[8 * 3 + 1], 5);

  // A new index starts again at red.
  m.out8(pc::dac_write_index, 9);
  // Entry 8 still lacks its blue, yet this byte goes to level 27 (9 * 3), not to level 26.
  m.out8(pc::dac_data, 60);
  EXPECT_EQ(m.dac().levels()[9 * 3], 60);
}

TEST(VgaDac, WriteIndexWrapsFrom255To0) {
  test_support::FreshMachine m;
  // Six bytes fill entries 255 and 0 and leave the index at 1, so entry 1 itself must stay as it
  // was.
  const Level3 before_1 = dac_entry(m, 1);
  m.out8(pc::dac_write_index, 255);
  for (const std::uint8_t b : std::initializer_list<std::uint8_t>{10, 11, 12, 20, 21, 22}) {
    m.out8(pc::dac_data, b);
  }
  EXPECT_EQ(dac_entry(m, 255), (Level3{10, 11, 12}));
  EXPECT_EQ(dac_entry(m, 0), (Level3{20, 21, 22}));
  EXPECT_EQ(dac_entry(m, 1), before_1);
  EXPECT_EQ(m.in8(pc::dac_write_index), 1);
}

TEST(VgaDac, KeepsTheLowSixBits) {
  test_support::FreshMachine m;
  m.out8(pc::dac_write_index, 100);
  // The high bits are dropped, not clamped: 0x40 becomes 0x00, where clamping would give 0x3F.
  for (const std::uint8_t b : std::initializer_list<std::uint8_t>{0xFF, 0x40, 0x7F}) {
    m.out8(pc::dac_data, b);
  }
  EXPECT_EQ(dac_entry(m, 100), (Level3{0x3F, 0x00, 0x3F}));
  m.out8(pc::dac_read_index, 100);
  EXPECT_EQ(m.in8(pc::dac_data), 0x3F);
  EXPECT_EQ(m.in8(pc::dac_data), 0x00);
  EXPECT_EQ(m.in8(pc::dac_data), 0x3F);
}

TEST(VgaDac, ReadIndexIsSeparateAndWrapsToo) {
  test_support::FreshMachine m;
  m.out8(pc::dac_write_index, 255);
  for (const std::uint8_t b : std::initializer_list<std::uint8_t>{1, 2, 3, 4, 5, 6}) {
    m.out8(pc::dac_data, b);
  }
  m.out8(pc::dac_write_index, 40);
  m.out8(pc::dac_data, 33);  // the write index is mid-entry now

  // Six reads from here take entry 255 and then entry 0, filled above across the same wrap.
  m.out8(pc::dac_read_index, 255);
  std::uint8_t read[6] = {};
  for (std::uint8_t& b : read) {
    b = m.in8(pc::dac_data);
  }
  EXPECT_EQ((Level3{read[0], read[1], read[2]}), (Level3{1, 2, 3}));
  EXPECT_EQ((Level3{read[3], read[4], read[5]}), (Level3{4, 5, 6}));

  // Reading did not move the write index: the next byte is entry 40's green.
  m.out8(pc::dac_data, 34);
  EXPECT_EQ(dac_entry(m, 40).red, 33);
  EXPECT_EQ(dac_entry(m, 40).green, 34);
  // Two of entry 40's three bytes have arrived, so the index has not moved on.
  EXPECT_EQ(m.in8(pc::dac_write_index), 40);
}

TEST(VgaDac, BlockTransfersGoThroughTheSameIndex) {
  test_support::FreshMachine m;
  // Nine bytes are three entries, so the block crosses the wrap: 254, 255, 0.
  m.out8(pc::dac_write_index, 254);
  const std::uint8_t levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.out_block(pc::dac_data, levels);
  EXPECT_EQ(dac_entry(m, 254), (Level3{1, 2, 3}));
  EXPECT_EQ(dac_entry(m, 255), (Level3{4, 5, 6}));
  EXPECT_EQ(dac_entry(m, 0), (Level3{7, 8, 9}));

  m.out8(pc::dac_read_index, 255);
  std::uint8_t back[6] = {};
  m.in_block(pc::dac_data, back);
  EXPECT_EQ((Level3{back[0], back[1], back[2]}), (Level3{4, 5, 6}));
  EXPECT_EQ((Level3{back[3], back[4], back[5]}), (Level3{7, 8, 9}));
}

}  // namespace
