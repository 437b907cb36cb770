// The window tests' own connection to the X server: finds a program's
// window, reads back its pixels, gives it the keyboard focus and asks it to
// close as a window manager's close button does (WM_DELETE_WINDOW).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display, kept out of the tests' headers

namespace window_test {

struct Geometry {
  int x = 0;  // of the window's top left corner, on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
};

class XDisplay {
 public:
  using WindowId = unsigned long;

  explicit XDisplay(const std::string& name);
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay();

  [[nodiscard]] bool ok() const { return display_ != nullptr; }

  // The mapped top-level window of process `pid`; nothing if none shows
  // within `timeout`.
  std::optional<WindowId> wait_for_window(pid_t pid, std::chrono::milliseconds timeout);
  // The window's pixels as the X server holds them.
  std::optional<Image> capture(WindowId window);
  void focus(WindowId window);
  // Whether a window manager has taken the window into a frame of its own.
  bool framed(WindowId window);
  // Whether a window manager has said that it runs (EWMH).
  bool window_manager_running();
  // The window's title (_NET_WM_NAME, as SDL sets it).
  std::string title(WindowId window);
  // Where the window is on the screen, and its size.
  std::optional<Geometry> geometry(WindowId window);
  bool close(WindowId window);
  // As another program may: the window destroyed, without asking.
  bool destroy(WindowId window);

 private:
  [[nodiscard]] std::optional<pid_t> pid_of(WindowId window) const;
  std::optional<WindowId> find_window(pid_t pid, WindowId parent, int depth);
  [[nodiscard]] bool viewable(WindowId window) const;

  _XDisplay* display_ = nullptr;
};

}  // namespace window_test
