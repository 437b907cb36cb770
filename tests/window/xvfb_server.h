// A virtual X server of the test's own, on a display number it picks itself
// (-displayfd), so that tests run side by side and never use a server they
// did not start. Stopped when the object goes; killed with the test if the
// test dies.
#pragma once

#include <sys/types.h>

#include <string>

namespace window_test {

class XvfbServer {
 public:
  static constexpr int screen_width = 1280;
  static constexpr int screen_height = 1024;

  // A screen of `width` x `height` pixels.
  explicit XvfbServer(int width = screen_width, int height = screen_height);
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  [[nodiscard]] bool ok() const { return !display_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  // ":N", for DISPLAY.
  [[nodiscard]] const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace window_test
