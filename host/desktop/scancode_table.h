// The edge between SDL's input and the PC's: an SDL scancode becomes the
// bytes a PC keyboard sends in scan code set 1, and SDL's mouse buttons the
// mouse driver's button bits. This is the only place that knows both.
//
//   key down  the make code (0xE0 first for the enhanced keyboard's extra
//             keys); SDL's auto-repeat sends it again, as the keyboard does
//   key up    the break code, make + 0x80 (after 0xE0 where there is one)
//
// Print Screen and Pause send the longer sequences of the real keyboard.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <span>

namespace host {

struct KeyBytes {
  std::array<std::uint8_t, 6> bytes{};
  std::size_t count = 0;  // 0: the PC keyboard has no such key

  [[nodiscard]] std::span<const std::uint8_t> view() const& { return {bytes.data(), count}; }
  // A view of a temporary would outlive it (as in a range-for over
  // key_bytes(...).view()): keep the KeyBytes first.
  void view() const&& = delete;
};

// What the keyboard sends when the key at `scancode` goes down or comes up.
[[nodiscard]] KeyBytes key_bytes(SDL_Scancode scancode, bool down);

// The mouse driver's button bit for an SDL button number (SDL_BUTTON_LEFT
// ...); 0 for buttons the driver does not know.
[[nodiscard]] std::uint16_t mouse_button_bit(std::uint8_t sdl_button);

}  // namespace host
