// The edge between SDL's input and the PC's: an SDL scancode names a
// position on the keyboard, which becomes a key of the PC keyboard and so
// the bytes it sends in scan code set 1 (host/pc_keys.h); SDL's mouse
// buttons become the mouse driver's button bits. This is the only place
// that knows both.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

#include "host/pc_keys.h"

namespace host {

// The PC key at the position of `scancode`; PcKey::none where there is none.
[[nodiscard]] PcKey pc_key_from_sdl(SDL_Scancode scancode);

// What the keyboard sends when the key at `scancode` goes down or comes up.
[[nodiscard]] inline KeyBytes key_bytes(SDL_Scancode scancode, bool down) {
  return key_bytes(pc_key_from_sdl(scancode), down);
}

// The mouse driver's button bit for an SDL button number (SDL_BUTTON_LEFT
// ...); 0 for buttons the driver does not know.
[[nodiscard]] std::uint16_t mouse_button_bit(std::uint8_t sdl_button);

}  // namespace host
