// The PC keyboard's keys by position, and what each one sends in scan code
// set 1. Every front end maps its own key names onto these: SDL's scancodes
// in the window, the DOM's KeyboardEvent.code names on the web page, the
// bytes a terminal sends (host/desktop/terminal/terminal_keys.h).
//
//   key down  the make code (0xE0 first for the enhanced keyboard's extra
//             keys); a front end's auto-repeat sends it again, as the
//             keyboard does
//   key up    the break code, make + 0x80 (after 0xE0 where there is one)
//
// Print Screen and Pause send the longer sequences of the real keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// The 104-key keyboard and the ISO board's extra key, named after the
// US layout's legends. `none` is a key the PC keyboard does not have.
// clang-format off
enum class PcKey : std::uint8_t {
  none,
  escape, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  print_screen, scroll_lock, pause,
  grave, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
  minus, equals, backspace,
  tab, q, w, e, r, t, y, u, i, o, p, left_bracket, right_bracket, backslash,
  caps_lock, a, s, d, f, g, h, j, k, l, semicolon, apostrophe, enter,
  left_shift, iso_backslash, z, x, c, v, b, n, m, comma, period, slash, right_shift,
  left_ctrl, left_gui, left_alt, space, right_alt, right_gui, menu, right_ctrl,
  insert, home, page_up, delete_key, end, page_down,
  up, left, down, right,
  num_lock, keypad_divide, keypad_multiply, keypad_minus,
  keypad7, keypad8, keypad9, keypad_plus, keypad4, keypad5, keypad6,
  keypad1, keypad2, keypad3, keypad_enter, keypad0, keypad_period,
  count
};
// clang-format on

struct KeyBytes {
  std::array<std::uint8_t, 6> bytes{};
  std::size_t count = 0;  // 0: the PC keyboard has no such key

  [[nodiscard]] std::span<const std::uint8_t> view() const& { return {bytes.data(), count}; }
  // A view of a temporary would outlive it (as in a range-for over
  // key_bytes(...).view()): keep the KeyBytes first.
  void view() const&& = delete;
};

// What the keyboard sends when `key` goes down or comes up.
[[nodiscard]] KeyBytes key_bytes(PcKey key, bool down);

// The key at the position a DOM KeyboardEvent.code names ("KeyA",
// "ArrowUp", "NumpadEnter", ...); `none` for names the PC keyboard lacks.
[[nodiscard]] PcKey pc_key_from_dom_code(std::string_view code);

}  // namespace host
