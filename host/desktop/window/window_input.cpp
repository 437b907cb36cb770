// SDL's events into the machine: keys to the keyboard controller (except the
// front end's own), the mouse to the mouse driver, closing to a held Escape.
#include "host/desktop/process/stop_signals.h"
#include "host/desktop/window/scancode_table.h"
#include "host/desktop/window/window_front_end.h"
#include "pc/virtual/machine.h"

namespace host {

void WindowHost::pump(pc::Machine& machine) {
  last_pump_ns_ = steady_now_ns();
  notice_stop_signal();
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    handle(event, machine);
  }
}

// Ctrl+C in the terminal, SIGTERM and SIGHUP are a close like any other
// (the run's StopSignals took them before SDL could).
void WindowHost::notice_stop_signal() {
  if (stop_signal() != 0) {
    quit_ = true;
  }
}

void WindowHost::handle(const SDL_Event& event, pc::Machine& machine) {
  switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: on_key(event.key, machine); break;
    case SDL_MOUSEMOTION: on_mouse_motion(event.motion, machine); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: on_mouse_button(event.button, machine); break;
    case SDL_WINDOWEVENT: on_window(event.window); break;
    case SDL_SYSWMEVENT:
      // Destroyed by another program: the run ends as a close ends it,
      // rather than going on with no window.
      quit_ = quit_ || screen_->destroyed_from_outside(event);
      break;
    default: break;
  }
}

void WindowHost::on_key(const SDL_KeyboardEvent& key, pc::Machine& machine) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const auto index = static_cast<std::size_t>(scancode);
  if (index >= kept_from_pc_.size()) {
    return;
  }
  const bool down = key.state == SDL_PRESSED;
  if (down && paused_ && scancode == SDL_SCANCODE_ESCAPE) {
    // Paused, the program cannot see Escape go down (it looks again only
    // once it runs): the run ends as a close ends it.
    quit_ = true;
    kept_from_pc_.set(index);
    return;
  }
  if (down && front_end_key(key, machine)) {
    kept_from_pc_.set(index);
    return;
  }
  if (!down && kept_from_pc_.test(index)) {
    kept_from_pc_.reset(index);  // its release belongs to the front end too
    return;
  }
  if (!input_reaches(machine)) {
    // A replay feeds the machine; Escape still ends the run, as a close does.
    quit_ = quit_ || (down && scancode == SDL_SCANCODE_ESCAPE);
    return;
  }
  const KeyBytes bytes = key_bytes(scancode, down);
  for (const std::uint8_t byte : bytes.view()) {
    machine.keyboard().receive(byte);
  }
}

// The window's own keys: they act once a press, and never reach the PC.
bool WindowHost::front_end_key(const SDL_KeyboardEvent& key, pc::Machine& machine) {
  if (inspector_key(key, machine)) {
    stale_ = true;
    return true;
  }
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  const bool pause = scancode == SDL_SCANCODE_PAUSE;
  switch (scancode) {
    case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5:
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_F10:
    case SDL_SCANCODE_F11:
    case SDL_SCANCODE_F12: break;
    default:
      if (!(alt && (enter || pause))) {
        return false;
      }
  }
  if (key.repeat != 0) {
    return true;  // held down: one action a press
  }
  if (pause || scancode == SDL_SCANCODE_F5) {
    set_paused(!paused_);
  } else if (scancode == SDL_SCANCODE_F4) {
    const Speed speed = shift ? Speed::slow : Speed::fast;
    set_speed(speed_ == speed ? Speed::normal : speed);
  } else if (scancode == SDL_SCANCODE_F10) {
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (ctrl || shift) {
      go_to_frame(TimeTravel::frame_asked(polls_, shift, ctrl), machine);
    } else if (paused_) {
      step_ = true;
    } else {
      set_paused(true);
    }
  } else if (scancode == SDL_SCANCODE_F9) {
    notice(recording_.toggle(polls_ + 1));
    update_title(true);
    update_indicator();
  } else if (scancode == SDL_SCANCODE_F12) {
    notice(save_screenshot(machine, origin(), run_outputs_, true, capture_dir_));
  } else if (scancode == SDL_SCANCODE_F8 && shift) {
    const PictureLayout fitted = screen_->refit();
    notice((screen_->any_scale()
                ? std::to_string(fitted.width) + " x " + std::to_string(fitted.height)
                : "scale " + std::to_string(fitted.scale)) +
           ", the largest that fits (Shift+F8)");
  } else if (scancode == SDL_SCANCODE_F8) {
    screen_->toggle_aspect();
    notice(screen_->aspect() ? "4:3, as a CRT showed it (F8)" : "square pixels (F8)");
  } else if (scancode == SDL_SCANCODE_F7) {
    screen_->toggle_scanlines();
    notice(!screen_->scanlines()         ? "scanlines off (F7)"
           : screen_->scanlines_hidden() ? "scanlines need a scale of 2 or more"
                                         : "scanlines on (F7)");
  } else {
    screen_->toggle_fullscreen();
  }
  stale_ = true;
  return true;
}

void WindowHost::on_mouse_motion(const SDL_MouseMotionEvent& motion, pc::Machine& machine) {
  screen_->pointer_moved(steady_now_ns());
  if (screen_->panel_shown()) {
    name_panel_point(motion.x, motion.y);
  }
  if (!machine.live_input()) {
    return;
  }
  const LogicalPoint at = logical_point(motion.x, motion.y, screen_->layout());
  const DriverPoint point = driver_point(at.x, at.y, screen_->logical());
  machine.mouse().move_to(point.x, point.y);
}

void WindowHost::on_mouse_button(const SDL_MouseButtonEvent& button, pc::Machine& machine) {
  const std::uint16_t bit = mouse_button_bit(button.button);
  if (bit == 0 || !input_reaches(machine)) {
    return;
  }
  // The driver notes where a press or release happened: move there first.
  const LogicalPoint at = logical_point(button.x, button.y, screen_->layout());
  const DriverPoint point = driver_point(at.x, at.y, screen_->logical());
  machine.mouse().move_to(point.x, point.y);
  buttons_ =
      static_cast<std::uint16_t>(button.state == SDL_PRESSED ? buttons_ | bit : buttons_ & ~bit);
  machine.mouse().set_buttons(buttons_);
}

void WindowHost::on_window(const SDL_WindowEvent& window) {
  if (window.windowID != screen_->window_id()) {
    return;
  }
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: stale_ = true; break;
    default: break;
  }
}

}  // namespace host
