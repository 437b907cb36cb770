// The video BIOS, int 0x10: mode sets and the 8 x 8 font load.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// Sets modes and loads fonts through int 0x10 and checks the mode, video memory, DAC levels and
// font that result. The video helper makes the call; scribble first fills video memory and the DAC
// with known values, so that memory_is and dac_levels can tell what a call cleared, reloaded or
// left alone. Mode sets run as one parameterised test over ModeSet values. The other tests check
// the default palettes, requests that must change nothing, the font record and the mode query.
pc::Registers video(pc::Machine& m, std::uint16_t ax, std::uint16_t bx = 0) {
  return m.interrupt(pc::Vector::video_bios, {.ax = ax, .bx = bx});
}

void scribble(pc::Machine& m) {
  std::fill(m.video_memory().begin(), m.video_memory().end(), std::uint8_t{0x5A});
  m.out8(pc::dac_write_index, 0);
  // 256 entries of three levels each. 0x11 fits in six bits, so it is stored as written.
  for (int i = 0; i < 768; ++i) {
    m.out8(pc::dac_data, 0x11);
  }
}

bool memory_is(pc::Machine& m, std::uint8_t value) {
  return std::all_of(m.video_memory().begin(), m.video_memory().end(),
                     [value](std::uint8_t b) { return b == value; });
}

std::vector<std::uint8_t> dac_levels(pc::Machine& m) {
  return {m.dac().levels().begin(), m.dac().levels().end()};
}

// The sixteen colours of the text modes, as every VGA BIOS loads them.
constexpr std::array<std::array<std::uint8_t, 3>, 16> text_colours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// The request is the low byte of ax: a mode number, plus bit 7 to keep video memory. 0x93 is 0x13
// with 0x80 added, so it names the same mode with memory_kept true.
struct ModeSet {
  std::uint8_t al;
  pc::VideoMode mode;
  bool memory_kept;
};

class VideoBiosModeSet : public ::testing::TestWithParam<ModeSet> {};

TEST_P(VideoBiosModeSet, SetsTheModeAndTheDefaultPalette) {
  const ModeSet c = GetParam();
  test_support::FreshMachine m;
  // Start from the other mode, so the change shows.
  video(m, c.mode == pc::VideoMode::text_80x25 ? 0x0013 : 0x0003);
  // This has to follow the first mode set, which clears the memory and reloads the palette itself.
  scribble(m);

  video(m, c.al);
  EXPECT_EQ(m.video_bios().mode(), c.mode);
  // 0x13 and 0x93 expect the same byte here, so bit 7 of the request must not reach the data area.
  EXPECT_EQ(m.peek8(0x40, 0x49), static_cast<std::uint8_t>(c.mode)) << "BIOS data area";
  // Bit 7 spares only the memory; the palette checks below hold for all four cases.
  EXPECT_TRUE(memory_is(m, c.memory_kept ? 0x5A : 0x00));
  const std::vector<std::uint8_t> dac = dac_levels(m);
  // Comparing with the literal table catches a wrong colour that the BIOS and the palette
  // functions might share, which the comparison at the end would miss.
  for (std::size_t i = 0; i < text_colours.size(); ++i) {
    EXPECT_EQ((std::array<std::uint8_t, 3>{dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]}),
              text_colours[i])
        << "entry " << i;
  }
  const auto expected =
      c.mode == pc::VideoMode::text_80x25 ? pc::text_mode_dac_palette() : pc::default_dac_palette();
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), expected.begin(), expected.end()));
}

// Text mode's palette registers point colour 6 at entry 0x14 and colours
// 8..15 at 0x38..0x3F: those entries hold the text colours in text mode.
TEST(VideoBios, TextModePaletteHasTheTextColoursWhereTheRegistersPoint) {
  const auto levels = pc::text_mode_dac_palette();
  const auto entry = [&](std::size_t e) {
    return std::array<std::uint8_t, 3>{levels[3 * e], levels[3 * e + 1], levels[3 * e + 2]};
  };
  EXPECT_EQ(entry(0x14), text_colours[6]);
  for (std::size_t colour = 8; colour < 16; ++colour) {
    // Colour 8 maps to entry 0x38 and colour 15 to 0x3F.
    EXPECT_EQ(entry(0x38 + colour - 8), text_colours[colour]) << "colour " << colour;
  }
  EXPECT_EQ(entry(0x15), (std::array<std::uint8_t, 3>{21, 21, 21})) << "the greys around it stay";
  const auto graphics = pc::default_dac_palette();
  // Entry 0x14 is 20, step 4 of the ramp that starts at entry 16: 4 * 63 / 15 = 16.8, rounded to
  // 17.
  EXPECT_EQ(graphics[3 * 0x14], 17) << "mode 0x13's entry 0x14 is the grey ramp's";
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoBiosModeSet,
                         ::testing::Values(ModeSet{0x03, pc::VideoMode::text_80x25, false},
                                           ModeSet{0x13, pc::VideoMode::graphics_320x200, false},
                                           ModeSet{0x83, pc::VideoMode::text_80x25, true},
                                           ModeSet{0x93, pc::VideoMode::graphics_320x200, true}));

// After the sixteen text colours: sixteen greys from 0 to 63, then a
// 6 x 6 x 6 cube of the levels 0, 12, 25, 38, 50, 63 (red fastest) from
// entry 32, then black from entry 248.
TEST(VideoBios, DefaultPaletteHoldsTheGreyRampAndTheCube) {
  // A cube entry is 32 + red + 6 * green + 36 * blue, each a step from 0 to 5. Entry 100 is 68
  // past the start: 68 = 2 + 6 * 5 + 36 * 1, which gives the levels 25, 63, 12.
  const struct {
    std::size_t entry;
    std::array<std::uint8_t, 3> rgb;
  } cases[] = {
      {16, {0, 0, 0}},    {17, {4, 4, 4}},    {18, {8, 8, 8}},     {23, {29, 29, 29}},
      {24, {34, 34, 34}}, {31, {63, 63, 63}}, {32, {0, 0, 0}},     {33, {12, 0, 0}},
      {37, {63, 0, 0}},   {38, {0, 12, 0}},   {68, {0, 0, 12}},    {100, {25, 63, 12}},
      {140, {0, 0, 38}},  {200, {0, 50, 50}}, {247, {63, 63, 63}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  const auto levels = pc::default_dac_palette();
  for (const auto& c : cases) {
    EXPECT_EQ((std::array<std::uint8_t, 3>{levels[3 * c.entry], levels[3 * c.entry + 1],
                                           levels[3 * c.entry + 2]}),
              c.rgb)
        << "entry " << c.entry;
  }
}

TEST(VideoBios, DefaultPaletteKeepsToSixBitLevels) {
  const auto levels = pc::default_dac_palette();
  EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](std::uint8_t v) { return v <= 63; }));
  // Boot sets text mode, with text mode's palette.
  test_support::FreshMachine m;
  const std::vector<std::uint8_t> dac = dac_levels(m);
  const auto text = pc::text_mode_dac_palette();
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), text.begin(), text.end()));
}

TEST(VideoBios, UnsupportedModesAreIgnored) {
  test_support::FreshMachine m;
  video(m, 0x0013);
  scribble(m);
  const std::vector<std::uint8_t> dac = dac_levels(m);
  // 0x0092 is 0x12 with bit 7 set, so the keep-memory bit must not get an unsupported mode
  // accepted; 0x0014 lies just past the highest supported mode.
  for (const std::uint16_t ax :
       std::initializer_list<std::uint16_t>{0x0000, 0x0004, 0x0012, 0x0092, 0x0014, 0x00FF}) {
    const pc::Registers out = video(m, ax);
    EXPECT_EQ(out.ax, ax);
    EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::graphics_320x200) << ax;
    // Ignoring a mode means no side effects either: memory and DAC still hold what scribble wrote.
    EXPECT_TRUE(memory_is(m, 0x5A)) << ax;
    EXPECT_EQ(dac_levels(m), dac) << ax;
  }
  // Services that are not there return the registers unchanged.
  const pc::Registers in{.ax = 0x4F02, .bx = 0x0101, .cx = 3, .dx = 4};
  EXPECT_EQ(m.interrupt(pc::Vector::video_bios, in), in);
}

TEST(VideoBios, FontLoadIsRecorded) {
  test_support::FreshMachine m;
  EXPECT_EQ(m.video_bios().font(), pc::TextFont::rom_8x16);
  EXPECT_EQ(m.video_bios().font_loads(), 0U);

  video(m, 0x1111);  // the 8 x 14 font: not there
  EXPECT_EQ(m.video_bios().font(), pc::TextFont::rom_8x16);
  EXPECT_EQ(m.video_bios().font_loads(), 0U);

  video(m, 0x1112, 0x0000);
  EXPECT_EQ(m.video_bios().font(), pc::TextFont::rom_8x8);
  EXPECT_EQ(m.video_bios().font_loads(), 1U);
  // Loading a font is not a mode set, so the mode stays.
  EXPECT_EQ(m.video_bios().mode(), pc::VideoMode::text_80x25);

  // A mode set brings back the mode's own font; the record of loads stays.
  video(m, 0x0003);
  EXPECT_EQ(m.video_bios().font(), pc::TextFont::rom_8x16);
  EXPECT_EQ(m.video_bios().font_loads(), 1U);

  // Boot forgets it.
  m.boot();
  EXPECT_EQ(m.video_bios().font_loads(), 0U);
}

TEST(VideoBios, GetModeReportsModeAndColumns) {
  test_support::FreshMachine m;
  // The high byte is the column count and the low byte the mode: 0x50 is 80 columns in mode 0x03,
  // and 0x28 below is 40 columns in mode 0x13.
  EXPECT_EQ(video(m, 0x0F00).ax, 0x5003);
  video(m, 0x0013);
  EXPECT_EQ(video(m, 0x0F00).ax, 0x2813);
}

}  // namespace
