// The inspector's panel: F6 shows one view of the frame on screen beside the
// picture, Tab (Shift+Tab back) and 1..6 choose the view while it shows; the
// view follows every frame, and paused or stepped with F10 it shows the
// frame that stands. The pointer over the panel names what lies under it.
#include "host/desktop/window/window_front_end.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

PanelPicture panel_picture(const StageView& view) {
  return {.rgb = view.rgb, .width = view.width, .height = view.height};
}

}  // namespace

bool WindowHost::inspector_key(const SDL_KeyboardEvent& key, pc::Machine& machine) {
  if (inspector_ == nullptr) {
    return false;
  }
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool shown = screen_->panel_shown();
  const std::size_t count = inspector_->view_count();
  std::size_t chosen = 0;
  if (scancode == SDL_SCANCODE_F6) {
    if (key.repeat == 0) {
      if (shown) {
        screen_->hide_panel();
        notice("inspector closed (F6)");
      } else {
        refresh_panel(machine);
        announce_view();
      }
    }
    return true;
  }
  if (!shown || count == 0) {
    return false;
  }
  if (scancode == SDL_SCANCODE_TAB) {
    const bool back = (key.keysym.mod & KMOD_SHIFT) != 0;
    chosen = back ? (panel_view_ + count - 1) % count : (panel_view_ + 1) % count;
  } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    const auto number = static_cast<std::size_t>(scancode - SDL_SCANCODE_1);
    if (number >= count) {
      return false;
    }
    chosen = number;
  } else {
    return false;
  }
  panel_view_ = chosen;
  refresh_panel(machine);
  announce_view();
  return true;
}

// Captured again from the machine as it stands: after a frame, or when the
// panel opens or changes view (paused, the frame that stands).
void WindowHost::refresh_panel(pc::Machine& machine) {
  if (!inspector_->capture(machine)) {
    notice("nothing to inspect yet: the program has drawn no frame");
    return;
  }
  const StageView view = inspector_->view(panel_view_);
  screen_->show_panel(panel_picture(view));
  stale_ = true;
}

void WindowHost::announce_view() {
  if (!screen_->panel_shown()) {
    return;
  }
  panel_point_.clear();
  notice(std::string(inspector_->view(panel_view_).name) + " of frame " +
         std::to_string(inspector_->captured_frame()) + " (Tab, 1.." +
         std::to_string(inspector_->view_count()) + ": other views; F6 closes)");
}

void WindowHost::name_panel_point(int x, int y) {
  int view_x = 0;
  int view_y = 0;
  if (!panel_point(x, y, screen_->panel(), screen_->panel_view(), view_x, view_y)) {
    return;
  }
  const std::string text = inspector_->describe(panel_view_, view_x, view_y);
  if (!text.empty() && text != panel_point_) {
    panel_point_ = text;
    notice(text);
  }
}

}  // namespace host
