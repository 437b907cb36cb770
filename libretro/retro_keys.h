// The frontend's key codes (libretro's RETROK_*, named after the keys of a
// US keyboard as SDL 1.2 named them) as the PC keyboard's keys, whose set-1
// codes host/pc_keys.h knows.
#pragma once

#include <cstdint>

#include "host/pc_keys.h"

namespace libretro_core {

// `none` for a code the PC keyboard has no key for (the keypad's equals,
// F13 and beyond, the power key).
[[nodiscard]] host::PcKey pc_key_from_retro_key(unsigned keycode);

}  // namespace libretro_core
