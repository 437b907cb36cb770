// The PC keyboard's one table, as the web page reaches it: DOM
// KeyboardEvent.code names become the keys, and the keys their set-1 bytes.
#include "host/pc_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/fresh_machine.h"

#ifdef MODE13_HAVE_WINDOW
#include "host/desktop/window/scancode_table.h"
#endif

namespace {

using host::PcKey;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(PcKey key, bool down) {
  const host::KeyBytes bytes = host::key_bytes(key, down);
  return {bytes.view().begin(), bytes.view().end()};
}

Bytes dom_bytes(const std::string& code, bool down) {
  return bytes_of(host::pc_key_from_dom_code(code), down);
}

struct DomCase {
  const char* code;
  Bytes down;
  Bytes up;
};

// Keys of each kind by their DOM names: plain, keypad, the grey keys behind
// 0xE0, modifiers left and right, the two odd ones, an old browser's names
// of the Windows keys, and names that are no PC key.
TEST(PcKeys, DomCodesSendTheKeyboardsBytes) {
  const DomCase cases[] = {
      {"Escape", {0x01}, {0x81}},
      {"KeyA", {0x1E}, {0x9E}},
      {"Digit0", {0x0B}, {0x8B}},
      {"Space", {0x39}, {0xB9}},
      {"Enter", {0x1C}, {0x9C}},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"Numpad8", {0x48}, {0xC8}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"Delete", {0xE0, 0x53}, {0xE0, 0xD3}},
      {"NumpadDivide", {0xE0, 0x35}, {0xE0, 0xB5}},
      {"ControlLeft", {0x1D}, {0x9D}},
      {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"AltRight", {0xE0, 0x38}, {0xE0, 0xB8}},
      {"ShiftRight", {0x36}, {0xB6}},
      {"MetaLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"OSLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"OSRight", {0xE0, 0x5C}, {0xE0, 0xDC}},
      {"ContextMenu", {0xE0, 0x5D}, {0xE0, 0xDD}},
      {"F10", {0x44}, {0xC4}},
      {"F11", {0x57}, {0xD7}},
      {"IntlBackslash", {0x56}, {0xD6}},
      {"Backquote", {0x29}, {0xA9}},
      {"PrintScreen", {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {"F13", {}, {}},
      {"", {}, {}},
      {"keya", {}, {}},
      {"Unidentified", {}, {}},
  };
  for (const DomCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(dom_bytes(c.code, true), c.down);
    EXPECT_EQ(dom_bytes(c.code, false), c.up);
  }
}

// Over every key: a release is its press with the break bit, and no two
// keys send the same code.
TEST(PcKeys, EveryKeyBreaksAsItMakesAndHasACodeOfItsOwn) {
  std::set<unsigned> codes;  // 0xE0 prefix in the high byte
  for (int i = 1; i < static_cast<int>(PcKey::count); ++i) {
    const auto key = static_cast<PcKey>(i);
    if (key == PcKey::print_screen || key == PcKey::pause) {
      continue;
    }
    SCOPED_TRACE(i);
    const Bytes down = bytes_of(key, true);
    const Bytes up = bytes_of(key, false);
    ASSERT_FALSE(down.empty());
    ASSERT_EQ(down.size(), up.size());
    EXPECT_LT(down.back(), 0x80);
    EXPECT_EQ(up.back(), down.back() | 0x80);
    if (down.size() == 2) {
      EXPECT_EQ(down.front(), 0xE0);
      EXPECT_EQ(up.front(), 0xE0);
    }
    EXPECT_TRUE(codes.insert(down.size() == 2 ? 0xE000U | down.back() : down.back()).second);
  }
  EXPECT_EQ(codes.size(), 103U);
  EXPECT_TRUE(bytes_of(PcKey::none, true).empty());
}

// The letter rows by their DOM names through the machine's keyboard BIOS:
// the characters it makes of the codes are those of a US keyboard.
TEST(PcKeys, DomLettersBecomeTheirCharactersInTheBios) {
  test_support::FreshMachine machine;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string code = std::string("Key") + letter;
    SCOPED_TRACE(code);
    for (const bool down : {true, false}) {
      for (const std::uint8_t byte : dom_bytes(code, down)) {
        machine.keyboard().receive(byte);
      }
    }
    const auto word = machine.bios_keyboard().pop();
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(*word & 0xFF, static_cast<unsigned>(letter - 'A' + 'a'));
  }
}

#ifdef MODE13_HAVE_WINDOW
// The window and the page reach the same keys: every key of the PC keyboard
// has an SDL scancode and a DOM name that lead to it.
TEST(PcKeys, SdlAndTheDomReachEveryKey) {
  std::set<PcKey> from_sdl;
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
    from_sdl.insert(host::pc_key_from_sdl(static_cast<SDL_Scancode>(i)));
  }
  from_sdl.erase(PcKey::none);
  EXPECT_EQ(from_sdl.size(), static_cast<std::size_t>(PcKey::count) - 1);
  EXPECT_EQ(host::pc_key_from_sdl(SDL_SCANCODE_UP), host::pc_key_from_dom_code("ArrowUp"));
  EXPECT_EQ(host::pc_key_from_sdl(SDL_SCANCODE_NONUSBACKSLASH),
            host::pc_key_from_dom_code("IntlBackslash"));
}
#endif

}  // namespace
