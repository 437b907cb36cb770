// The attribute controller through ports 0x3C0, 0x3C1 and 0x3DA.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

constexpr std::uint8_t pas = 0x20;  // palette-address-source bit of an index byte

// Reads register `index` the way a program does, leaving the display on.
std::uint8_t read_register(pc::Machine& m, std::uint8_t index) {
  m.in8(pc::input_status);
  m.out8(pc::attribute_index_value, static_cast<std::uint8_t>(index | pas));
  const std::uint8_t value = m.in8(pc::attribute_value_read);
  m.in8(pc::input_status);
  return value;
}

void write_register(pc::Machine& m, std::uint8_t index, std::uint8_t value) {
  m.in8(pc::input_status);
  m.out8(pc::attribute_index_value, static_cast<std::uint8_t>(index | pas));
  m.out8(pc::attribute_index_value, value);
}

// What the IBM VGA BIOS leaves in registers 0x00..0x14 for mode 0x03 and 0x13.
constexpr std::array<std::uint8_t, 21> mode_03 = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                  0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                  0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
constexpr std::array<std::uint8_t, 21> mode_13 = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                  0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                  0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};

void expect_registers(pc::Machine& m, const std::array<std::uint8_t, 21>& expected) {
  for (std::uint8_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read_register(m, i), expected[i]) << "register 0x" << std::hex << int{i};
  }
}

TEST(AttributeController, BootLeavesTheModeThreeValuesWithBlinkingOn) {
  test_support::FreshMachine m;
  expect_registers(m, mode_03);
  EXPECT_NE(read_register(m, 0x10) & 0x08, 0) << "blink enable";
  EXPECT_TRUE(m.attributes().display_enabled());
}

TEST(AttributeController, ModeSetsLoadTheirOwnValues) {
  test_support::FreshMachine m;
  write_register(m, 0x10, 0x00);
  m.interrupt(pc::Vector::video_bios, {.ax = 0x0013});
  expect_registers(m, mode_13);
  m.interrupt(pc::Vector::video_bios, {.ax = 0x0003});
  expect_registers(m, mode_03);
  EXPECT_TRUE(m.attributes().display_enabled());
}

TEST(AttributeController, WritesAlternateIndexAndValue) {
  test_support::FreshMachine m;
  m.in8(pc::input_status);
  m.out8(pc::attribute_index_value, 0x05);  // index 5, palette-address-source clear
  EXPECT_FALSE(m.attributes().display_enabled());
  EXPECT_EQ(m.in8(pc::attribute_index_value), 0x05);
  m.out8(pc::attribute_index_value, 0x2A);  // value
  EXPECT_EQ(m.in8(pc::attribute_value_read), 0x2A);
  EXPECT_EQ(m.in8(pc::attribute_value_read), 0x2A) << "reading 0x3C1 changes nothing";
  EXPECT_FALSE(m.attributes().display_enabled()) << "still blanked after the value";

  m.out8(pc::attribute_index_value, 0x06);  // an index again
  m.out8(pc::attribute_index_value, 0x16);
  m.out8(pc::attribute_index_value, 0x25);  // index 5 again, display on
  EXPECT_TRUE(m.attributes().display_enabled());
  EXPECT_EQ(m.in8(pc::attribute_value_read), 0x2A);
  m.out8(pc::attribute_index_value, 0x26);  // value 0x26 into register 5
  EXPECT_EQ(read_register(m, 5), 0x26);
  EXPECT_EQ(read_register(m, 6), 0x16);
  EXPECT_EQ(read_register(m, 4), 0x04) << "a neighbour is untouched";
}

TEST(AttributeController, ReadingInputStatusResetsTheFlipFlop) {
  test_support::FreshMachine m;
  m.in8(pc::input_status);
  m.out8(pc::attribute_index_value, 0x21);  // index 1; a value would come next
  m.in8(pc::input_status);                  // ... but this puts it back to index
  m.out8(pc::attribute_index_value, 0x32);  // taken as index 0x12
  EXPECT_EQ(m.in8(pc::attribute_index_value), 0x32);
  EXPECT_EQ(m.in8(pc::attribute_value_read), mode_03[0x12]);
  m.out8(pc::attribute_index_value, 0x07);  // value of register 0x12
  EXPECT_EQ(read_register(m, 0x12), 0x07);
  EXPECT_EQ(read_register(m, 0x01), mode_03[0x01]) << "register 1 got nothing";
}

TEST(AttributeController, IndicesPastTheRegistersHoldNothing) {
  test_support::FreshMachine m;
  for (std::uint8_t index = 0x15; index <= 0x1F; ++index) {
    write_register(m, index, 0x5A);
  }
  expect_registers(m, mode_03);
}

}  // namespace
