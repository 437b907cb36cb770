// What every window test starts with: an X server of its own, a scratch
// folder of its own, and ways to run mode13 and xdotool against them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/window/child_process.h"
#include "tests/window/xvfb_server.h"

namespace window_test {

inline constexpr milliseconds window_timeout{30'000};  // a hang guard, not a measurement

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // mode13 with `args`, on this test's display, in its scratch folder.
  [[nodiscard]] Launch mode13(std::vector<std::string> args) const;
  // Runs xdotool with `args` on this test's display; true when it succeeded.
  bool xdotool(std::vector<std::string> args) const;

  XvfbServer xvfb_;
  std::filesystem::path scratch_;
};

}  // namespace window_test
