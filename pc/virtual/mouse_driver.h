// The mouse driver behind int 0x33, in the coordinates of mode 0x13: a
// virtual screen 640 wide (two units a pixel) and 200 high.
//
//   AX    function
//   0x00  reset and status: AX = 0xFFFF and BX = buttons when installed,
//         AX = 0 when not
//   0x01  show pointer, 0x02 hide pointer
//   0x03  position and buttons: BX = buttons, CX = x, DX = y
//   0x04  set position: CX = x, DX = y
//   0x05  press data for button BX: AX = buttons, BX = presses since the
//         last call (then cleared), CX, DX = where the last one was
//   0x06  release data, the same for releases
//   0x07  horizontal limits CX..DX, 0x08 vertical limits CX..DX
//   0x1A  set sensitivity: BX horizontal, CX vertical, DX double-speed
//         threshold
//   0x1B  get sensitivity
//
// Button word: bit 0 left, bit 1 right, bit 2 middle.
#pragma once

#include <array>
#include <cstdint>

#include "pc/registers.h"
#include "pc/virtual/input_tap.h"

namespace pc {

class MouseDriver {
 public:
  static constexpr std::uint16_t buttons_count = 3;
  static constexpr std::uint16_t virtual_width = 640;
  static constexpr std::uint16_t virtual_height = 200;

  struct Counter {
    std::uint16_t count = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
  };

  struct State {
    bool installed = true;
    std::int16_t x = virtual_width / 2;
    std::int16_t y = virtual_height / 2;
    std::uint16_t buttons = 0;
    std::int16_t min_x = 0;
    std::int16_t max_x = virtual_width - 1;
    std::int16_t min_y = 0;
    std::int16_t max_y = virtual_height - 1;
    std::int16_t pointer_level = -1;  // shown while 0 or more; hides stop at -32768
    std::uint16_t horizontal_sensitivity = 50;
    std::uint16_t vertical_sensitivity = 50;
    std::uint16_t double_speed_threshold = 50;
    std::array<Counter, buttons_count> presses{};
    std::array<Counter, buttons_count> releases{};
  };

  void reset(bool installed);
  Registers service(Registers in);

  // The front end's side: where the mouse is and which buttons are down.
  void move_to(std::int16_t x, std::int16_t y);
  void set_buttons(std::uint16_t buttons);
  // Told of every move and button change of the front end's (nullptr:
  // nobody); the program's own moves (function 0x04) are no input.
  void set_tap(InputTap* tap) { tap_ = tap; }

  [[nodiscard]] const State& state() const { return state_; }
  // The driver put back as it was (a kept point): no input.
  void restore(const State& state) { state_ = state; }

 private:
  void reset_driver();
  void place(std::int16_t x, std::int16_t y);
  void clamp();

  State state_{};
  InputTap* tap_ = nullptr;
};

}  // namespace pc
