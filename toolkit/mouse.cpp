#include "toolkit/mouse.h"

#include "pc/pc.h"

namespace toolkit {

namespace {

constexpr std::uint16_t reset_and_status = 0x00;
constexpr std::uint16_t hide_pointer = 0x02;
constexpr std::uint16_t position_and_buttons = 0x03;
constexpr std::uint16_t set_position = 0x04;
constexpr std::uint16_t press_data = 0x05;
constexpr std::uint16_t release_data = 0x06;
constexpr std::uint16_t horizontal_limits = 0x07;
constexpr std::uint16_t vertical_limits = 0x08;
constexpr std::uint16_t set_sensitivity = 0x1A;
constexpr std::uint16_t mouse_installed = 0xFFFF;

pc::Registers driver(pc::Registers in) {
  return pc::interrupt(pc::Vector::mouse_driver, in);
}

std::uint16_t doubled(std::uint16_t x) {
  return static_cast<std::uint16_t>(x << 1);
}

std::uint16_t button_data(std::uint16_t function, std::uint16_t button, std::uint16_t& x_out,
                          std::uint16_t& y_out) {
  const pc::Registers out = driver({.ax = function, .bx = button});
  x_out = static_cast<std::uint16_t>(out.cx >> 1);
  y_out = out.dx;
  return out.bx;
}

}  // namespace

std::uint16_t mouse_init() {
  const std::uint16_t answer = driver({.ax = reset_and_status}).ax;
  if (answer != mouse_installed) {
    return static_cast<std::uint16_t>(answer + 1);
  }
  driver({.ax = hide_pointer});
  mouse_set_sensitivity(32, 32, 16);
  return 0;
}

std::uint16_t mouse_read(std::uint16_t& x_out, std::uint16_t& y_out) {
  const pc::Registers out = driver({.ax = position_and_buttons});
  x_out = static_cast<std::uint16_t>(out.cx >> 1);
  y_out = out.dx;
  return out.bx;
}

void mouse_move_to(std::uint16_t x, std::uint16_t y) {
  driver({.ax = set_position, .cx = doubled(x), .dx = y});
}

std::uint16_t mouse_presses(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out) {
  return button_data(press_data, button, x_out, y_out);
}

std::uint16_t mouse_releases(std::uint16_t button, std::uint16_t& x_out, std::uint16_t& y_out) {
  return button_data(release_data, button, x_out, y_out);
}

void mouse_set_window(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                      std::uint16_t bottom) {
  driver({.ax = horizontal_limits, .cx = doubled(left), .dx = doubled(right)});
  driver({.ax = vertical_limits, .cx = top, .dx = bottom});
}

void mouse_set_sensitivity(std::uint16_t horizontal, std::uint16_t vertical,
                           std::uint16_t threshold) {
  driver({.ax = set_sensitivity, .bx = horizontal, .cx = vertical, .dx = threshold});
}

}  // namespace toolkit
