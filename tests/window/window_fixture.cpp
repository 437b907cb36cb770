#include "tests/window/window_fixture.h"

#include <cstdlib>

namespace window_test {

void WindowTest::SetUp() {
#ifdef MODE13_SANITIZED
  // No GL: see tests/window/CMakeLists.txt. Set here, so that the window of
  // this process and every program started from it draw the same way.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
#endif
  ASSERT_TRUE(xvfb_.ok()) << xvfb_.error();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  scratch_ = std::filesystem::path(MODE13_SCRATCH_DIR) /
             (std::string(test->test_suite_name()) + "." + test->name());
  std::filesystem::remove_all(scratch_);
  std::filesystem::create_directories(scratch_);
}

Launch WindowTest::mode13(std::vector<std::string> args) const {
  return {.program = MODE13_BINARY,
          .args = std::move(args),
          // A settings folder of the test's own: what one run remembers
          // reaches no other test.
          .set_env = {{"DISPLAY", xvfb_.display()},
                      {"XDG_CONFIG_HOME", (scratch_ / "config").string()}},
          .unset_env = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MODE13_HOLD_LAST_FRAME"},
          .directory = scratch_.string()};
}

bool WindowTest::xdotool(std::vector<std::string> args) const {
  const Launch launch{.program = XDOTOOL_PROGRAM,
                      .args = std::move(args),
                      .set_env = {{"DISPLAY", xvfb_.display()}},
                      .unset_env = {},
                      .directory = {}};
  return run_to_end(launch, window_timeout) == 0;
}

}  // namespace window_test
