// The one table between SDL's keys and the PC keyboard's set-1 codes.
#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/window/scancode_table.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/support/fresh_machine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(SDL_Scancode scancode, bool down) {
  const host::KeyBytes key = host::key_bytes(scancode, down);
  return {key.view().begin(), key.view().end()};
}

void press_and_release(pc::Machine& machine, SDL_Scancode scancode) {
  for (const bool down : {true, false}) {
    for (const std::uint8_t byte : bytes_of(scancode, down)) {
      machine.keyboard().receive(byte);
    }
  }
}

struct KeyCase {
  SDL_Scancode scancode;
  Bytes down;
  Bytes up;
};

// What a PC keyboard sends for keys of each kind: plain, keypad, the grey
// keys behind 0xE0, modifiers left and right, and the two odd ones.
TEST(ScancodeTable, SendsTheKeyboardsBytes) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F11, {0x57}, {0xD7}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {SDL_SCANCODE_F13, {}, {}},
      {SDL_SCANCODE_UNKNOWN, {}, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    EXPECT_EQ(bytes_of(c.scancode, true), c.down);
    EXPECT_EQ(bytes_of(c.scancode, false), c.up);
  }
}

// Over the whole table: a release is its press with the break bit, and no
// two keys send the same code (but for the two names of the key left of
// Enter on US and ISO boards).
TEST(ScancodeTable, EveryKeyBreaksAsItMakesAndHasACodeOfItsOwn) {
  // Keyed by the code as one number (0xE0 prefix in the high byte).
  std::map<unsigned, SDL_Scancode> owner;
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
    const auto scancode = static_cast<SDL_Scancode>(i);
    if (scancode == SDL_SCANCODE_PRINTSCREEN || scancode == SDL_SCANCODE_PAUSE) {
      continue;
    }
    SCOPED_TRACE(i);
    const Bytes down = bytes_of(scancode, true);
    Bytes up = bytes_of(scancode, false);
    ASSERT_EQ(down.size(), up.size());
    if (down.empty()) {
      continue;
    }
    EXPECT_LT(down.back(), 0x80);
    EXPECT_EQ(up.back(), down.back() | 0x80);
    if (down.size() == 2) {
      EXPECT_EQ(down.front(), 0xE0);
      EXPECT_EQ(up.front(), 0xE0);
    }
    const unsigned code = down.size() == 2 ? 0xE000U | down.back() : down.back();
    const auto [it, fresh] = owner.emplace(code, scancode);
    const bool same_key = std::minmax(it->second, scancode) ==
                          std::minmax(SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH);
    EXPECT_TRUE(fresh || same_key) << "shares its code with " << it->second;
  }
  // The 104-key keyboard less Print Screen and Pause, and the ISO board's extra key.
  EXPECT_EQ(owner.size(), 103U);
}

// The letter and digit rows through the machine's own keyboard BIOS: the
// characters it makes of the codes are those printed on a US keyboard.
TEST(ScancodeTable, LettersAndDigitsBecomeTheirCharactersInTheBios) {
  test_support::FreshMachine machine;
  std::vector<std::pair<SDL_Scancode, char>> keys;
  for (int i = 0; i < 26; ++i) {
    keys.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), static_cast<char>('a' + i));
  }
  for (int i = 0; i < 9; ++i) {
    keys.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), static_cast<char>('1' + i));
  }
  keys.emplace_back(SDL_SCANCODE_0, '0');
  for (const auto& [scancode, character] : keys) {
    SCOPED_TRACE(SDL_GetScancodeName(scancode));
    press_and_release(machine, scancode);
    const auto word = machine.bios_keyboard().pop();
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(*word & 0xFF, static_cast<unsigned char>(character));
    EXPECT_EQ(*word >> 8, bytes_of(scancode, true).back());
    EXPECT_EQ(machine.bios_keyboard().count(), 0U);
  }
}

// The grey arrow and the keypad's 8 are one code apart only by 0xE0; the
// extended BIOS read tells them apart.
TEST(ScancodeTable, GreyKeysReachTheBiosAsGreyKeys) {
  test_support::FreshMachine machine;
  press_and_release(machine, SDL_SCANCODE_UP);
  press_and_release(machine, SDL_SCANCODE_KP_8);
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x48E0});
  EXPECT_EQ(machine.bios_keyboard().pop(), std::optional<std::uint16_t>{0x4800});
}

TEST(ScancodeTable, MouseButtonsBecomeTheDriversBits) {
  EXPECT_EQ(host::mouse_button_bit(SDL_BUTTON_LEFT), 0x01);
  EXPECT_EQ(host::mouse_button_bit(SDL_BUTTON_RIGHT), 0x02);
  EXPECT_EQ(host::mouse_button_bit(SDL_BUTTON_MIDDLE), 0x04);
  EXPECT_EQ(host::mouse_button_bit(SDL_BUTTON_X1), 0);
  EXPECT_EQ(host::mouse_button_bit(SDL_BUTTON_X2), 0);
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW
