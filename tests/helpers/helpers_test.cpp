// The helpers beside the toolkit: text through the video BIOS, and the keys
// by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "helpers/keys.h"
#include "helpers/text.h"
#include "host/pc_keys.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

namespace {

// Each named key sends what the front ends' keyboard table says its key
// sends (the last byte, after 0xE0 for the arrows).
TEST(HelperKeys, AreTheMakeCodesTheKeyboardSends) {
  const struct {
    std::uint8_t named;
    std::string_view dom_code;
  } keys[] = {
      {helpers::key::escape, "Escape"},
      {helpers::key::enter, "Enter"},
      {helpers::key::space, "Space"},
      {helpers::key::backspace, "Backspace"},
      {helpers::key::tab, "Tab"},
      {helpers::key::left_shift, "ShiftLeft"},
      {helpers::key::right_shift, "ShiftRight"},
      {helpers::key::left_ctrl, "ControlLeft"},
      {helpers::key::left_alt, "AltLeft"},
      {helpers::key::up, "ArrowUp"},
      {helpers::key::down, "ArrowDown"},
      {helpers::key::left, "ArrowLeft"},
      {helpers::key::right, "ArrowRight"},
      {helpers::key::digit(1), "Digit1"},
      {helpers::key::digit(9), "Digit9"},
      {helpers::key::digit(0), "Digit0"},
      {helpers::key::q, "KeyQ"},
      {helpers::key::p, "KeyP"},
      {helpers::key::a, "KeyA"},
      {helpers::key::l, "KeyL"},
      {helpers::key::z, "KeyZ"},
      {helpers::key::m, "KeyM"},
      {helpers::key::w, "KeyW"},
      {helpers::key::s, "KeyS"},
      {helpers::key::d, "KeyD"},
  };
  for (const auto& k : keys) {
    const host::KeyBytes bytes = host::key_bytes(host::pc_key_from_dom_code(k.dom_code), true);
    ASSERT_GT(bytes.count, 0U) << k.dom_code;
    EXPECT_EQ(bytes.bytes[bytes.count - 1], k.named) << k.dom_code;
  }
}

// In mode 0x13 a score is the glyphs in its colour at 8 x 8 cells; the
// cursor is where it was.
TEST(HelperText, PrintAtDrawsAtTheCellAndLeavesTheCursor) {
  test_support::FreshMachine m;
  toolkit::set_video_mode(1);
  helpers::set_cursor(3, 4);
  helpers::print_at(10, 2, 0x2C, "\xDB\xDB");  // two full blocks
  for (std::size_t x = 80; x < 96; ++x) {
    EXPECT_EQ(m.video_memory()[16 * 320 + x], 0x2C) << x;
    EXPECT_EQ(m.video_memory()[23 * 320 + x], 0x2C) << x;
  }
  EXPECT_EQ(m.video_memory()[16 * 320 + 96], 0) << "nothing past the string";
  EXPECT_EQ(helpers::cursor().column, 3);
  EXPECT_EQ(helpers::cursor().row, 4);
}

TEST(HelperText, PrintGoesOnFromTheCursorInTextMode) {
  test_support::FreshMachine m;
  toolkit::set_video_mode(0);
  helpers::set_cursor(78, 0);
  helpers::print("abc");
  const auto text = m.text_memory();
  EXPECT_EQ(text[78 * 2], 'a');
  EXPECT_EQ(text[79 * 2], 'b');
  EXPECT_EQ(text[80 * 2], 'c') << "past the last column, the next row";
  EXPECT_EQ(text[80 * 2 + 1], 0x07) << "teletype output keeps the cell's attribute";
  EXPECT_EQ(helpers::cursor().column, 1);
  EXPECT_EQ(helpers::cursor().row, 1);
  helpers::print_at(0, 5, 0x1F, "hi");
  EXPECT_EQ(text[5 * 160], 'h');
  EXPECT_EQ(text[5 * 160 + 1], 0x1F) << "print_at writes the attribute";
}

}  // namespace
