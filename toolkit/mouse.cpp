/*
 * Turns each mouse request into one or more driver interrupts, with arguments and answers carried
 * in registers. Only horizontal values are converted between screen and driver columns; rows pass
 * unchanged. mouse_init resets the driver, so it belongs before any window or sensitivity setting
 * that is meant to last.
 */
#include "toolkit/mouse.h"

#include "pc/interrupt_functions.h"
#include "pc/pc.h"

namespace toolkit {

namespace {

using Function = pc::MouseFunction;

pc::Registers driver(Function function, pc::Registers in = {}) {
  // Any ax the caller put into the registers is overwritten by the function number.
  in.ax = pc::function_ax(function);
  return pc::interrupt(pc::Vector::mouse_driver, in);
}

std::uint16_t doubled(std::uint16_t x) {
  // The shift stays in 16 bits: column 319 becomes 638, while a column of 32768 or more loses its
  // top bit.
  return static_cast<std::uint16_t>(x << 1);
}

std::uint16_t button_data(Function function, std::uint16_t button, std::uint16_t& x_out,
                          std::uint16_t& y_out) {
  const pc::Registers out = driver(function, {.bx = button});
  // An odd driver column rounds down, so 638 and 639 both give 319.
  x_out = static_cast<std::uint16_t>(out.cx >> 1);
  y_out = out.dx;
  return out.bx;
}

}  // namespace

std::uint16_t mouse_init() {
  const std::uint16_t answer = driver(Function::reset_and_status).ax;
  if (answer != pc::mouse_installed) {
    return static_cast<std::uint16_t>(answer + 1);
  }
  driver(Function::hide_pointer);
  mouse_set_sensitivity(32, 32, 16);
  return 0;
}

std::uint16_t mouse_read(std::uint16_t& x_out, std::uint16_t& y_out) {
  const pc::Registers out = driver(Function::position_and_buttons);
  x_out = static_cast<std::uint16_t>(out.cx >> 1);
  y_out = out.dx;
  return out.bx;
}

void mouse_move_to(std::uint16_t x, std::uint16_t y) {
  driver(Function::set_position, {.cx = doubled(x), .dx = y});
}

std::uint16_t mouse_presses(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out) {
  return button_data(Function::press_data, button, x_out, y_out);
}

std::uint16_t mouse_releases(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out) {
  return button_data(Function::release_data, button, x_out, y_out);
}

void mouse_set_window(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                      std::uint16_t bottom) {
  // The driver takes the limits of each axis in a separate call.
  driver(Function::horizontal_limits, {.cx = doubled(left), .dx = doubled(right)});
  driver(Function::vertical_limits, {.cx = top, .dx = bottom});
}

void mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical,
                           std::uint16_t threshold) {
  driver(Function::set_sensitivity, {.bx = horizontal, .cx = vertical, .dx = threshold});
}

}  // namespace toolkit
