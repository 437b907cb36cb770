/*
 * Answers the program's mouse calls from one State, which the front end feeds through move_to and
 * set_buttons. Moves from either side end in clamp, so the pointer stays within the limits, and
 * button changes are counted until the program fetches them. Only the front end's moves and
 * buttons reach the tap.
 */
#include "pc/virtual/mouse_driver.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "pc/interrupt_functions.h"

namespace pc {

void MouseDriver::reset(bool installed) {
  // The tap is held outside State, so it stays attached.
  state_ = State{};
  state_.installed = installed;
}

void MouseDriver::reset_driver() {
  // Kept so that letting go of a button held across the reset still counts as a release.
  const std::uint16_t buttons = state_.buttons;
  state_ = State{};
  state_.buttons = buttons;  // the hardware's buttons stay where they are
}

void MouseDriver::clamp() {
  // std::clamp needs the lower bound not above the upper; the limit functions order their bounds
  // to keep that so.
  state_.x = std::clamp(state_.x, state_.min_x, state_.max_x);
  state_.y = std::clamp(state_.y, state_.min_y, state_.max_y);
}

void MouseDriver::move_to(std::int16_t x, std::int16_t y) {
  if (tap_ != nullptr) {
    // The tap gets the position as asked for, before the limits cut it.
    tap_->mouse_moved(x, y);
  }
  place(x, y);
}

void MouseDriver::place(std::int16_t x, std::int16_t y) {
  state_.x = x;
  state_.y = y;
  clamp();
}

void MouseDriver::set_buttons(std::uint16_t buttons) {
  if (tap_ != nullptr) {
    tap_->mouse_buttons(buttons);
  }
  // Counts changes, not levels: going from 0x01 to 0x02 adds a release for button 0 and a press
  // for button 1, while repeating 0x02 adds nothing. The old word must therefore stay in place
  // until the loop ends.
  for (std::size_t b = 0; b < buttons_count; ++b) {
    const auto bit = static_cast<std::uint16_t>(1U << b);
    const bool was = (state_.buttons & bit) != 0;
    const bool is = (buttons & bit) != 0;
    if (was == is) {
      continue;
    }
    Counter& counter = is ? state_.presses[b] : state_.releases[b];
    ++counter.count;
    counter.x = static_cast<std::uint16_t>(state_.x);
    counter.y = static_cast<std::uint16_t>(state_.y);
  }
  state_.buttons = buttons & 0x07;
}

Registers MouseDriver::service(Registers in) {
  Registers out = in;
  if (!state_.installed) {
    if (in.ax == function_ax(MouseFunction::reset_and_status)) {
      out.ax = 0;  // no driver answers: no mouse
    }
    return out;
  }
  const auto as_signed = [](std::uint16_t v) { return static_cast<std::int16_t>(v); };
  switch (static_cast<MouseFunction>(in.ax)) {
    case MouseFunction::reset_and_status:
      reset_driver();
      out.ax = mouse_installed;
      out.bx = buttons_count;
      break;
    case MouseFunction::show_pointer:
      // Shows never pile up: the level stops at 0, so one hide always takes effect. Two hides from
      // 0 give -2 and need two shows.
      if (state_.pointer_level < 0) {
        ++state_.pointer_level;
      }
      break;
    case MouseFunction::hide_pointer:
      // Hides pile up, but never so far that the count wraps round to shown.
      if (state_.pointer_level > std::numeric_limits<std::int16_t>::min()) {
        --state_.pointer_level;
      }
      break;
    case MouseFunction::position_and_buttons:
      out.bx = state_.buttons;
      out.cx = static_cast<std::uint16_t>(state_.x);
      out.dx = static_cast<std::uint16_t>(state_.y);
      break;
    case MouseFunction::set_position: place(as_signed(in.cx), as_signed(in.dx)); break;
    case MouseFunction::press_data:
    case MouseFunction::release_data: {
      // Keeps BX from indexing past the counters; CX and DX come back as passed.
      if (in.bx >= buttons_count) {
        out.ax = state_.buttons;
        out.bx = 0;
        break;
      }
      Counter& counter = (in.ax == function_ax(MouseFunction::press_data) ? state_.presses
                                                                          : state_.releases)[in.bx];
      out.ax = state_.buttons;
      out.bx = counter.count;
      out.cx = counter.x;
      out.dx = counter.y;
      // Cleared only after the copy to BX. The position stays, so a second call at once reports 0
      // at the same place.
      counter.count = 0;
      break;
    }
    case MouseFunction::horizontal_limits:
    case MouseFunction::vertical_limits: {
      std::int16_t low = as_signed(in.cx);
      std::int16_t high = as_signed(in.dx);
      // Limits given backwards still work: CX = 500, DX = 100 become 100..500.
      if (low > high) {
        std::swap(low, high);
      }
      if (in.ax == function_ax(MouseFunction::horizontal_limits)) {
        state_.min_x = low;
        state_.max_x = high;
      } else {
        state_.min_y = low;
        state_.max_y = high;
      }
      // A pointer outside the new range moves to its nearest edge at once, without telling the
      // tap.
      clamp();
      break;
    }
    case MouseFunction::set_sensitivity:
      state_.horizontal_sensitivity = in.bx;
      state_.vertical_sensitivity = in.cx;
      state_.double_speed_threshold = in.dx;
      break;
    case MouseFunction::get_sensitivity:
      out.bx = state_.horizontal_sensitivity;
      out.cx = state_.vertical_sensitivity;
      out.dx = state_.double_speed_threshold;
      break;
    default: break;
  }
  return out;
}

}  // namespace pc
