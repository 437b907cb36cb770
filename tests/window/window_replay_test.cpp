// A session in the window, with keys, the window's own keys and the mouse,
// recorded with --record-input and replayed headless: the same last frame,
// byte for byte, as the window's own --dump of it; and a screenshot taken
// on the way names the replay that draws it again.
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/host/png_text.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

namespace window_test {

namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowReplay : public WindowTest {
 protected:
  // Starts `program` with `args` in a window and waits for it.
  void start(const std::string& program, std::vector<std::string> args) {
    Launch launch = mode13(std::move(args));
    launch.program = program;
    child_ = std::make_unique<ChildProcess>(launch);
    x_ = std::make_unique<XDisplay>(xvfb_.display());
    ASSERT_TRUE(x_->ok());
    const auto id = x_->wait_for_window(child_->pid(), window_timeout);
    ASSERT_TRUE(id) << child_->error_output();
    window_ = *id;
    x_->focus(window_);
  }

  // Runs xdotool's commands against the window, a pause after each.
  void act(const std::vector<std::vector<std::string>>& steps) {
    for (std::vector<std::string> step : steps) {
      step.insert(step.begin() + 1, {"--window", std::to_string(window_)});
      ASSERT_TRUE(xdotool(step)) << step[0];
      std::this_thread::sleep_for(milliseconds(60));
    }
  }

  // Ends the session with Escape (held: the program looks only at what the
  // keyboard sent last when it polls), replays its log headless and
  // compares.
  void end_and_replay(const std::string& program) {
    act({{"keydown", "Escape"}});
    ASSERT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
    const std::vector<std::uint8_t> window = read_file(scratch_ / "window.dump");
    ASSERT_EQ(window.size(), 64768U);
    Launch replay = mode13({"--headless", "--replay", "session.log", "--dump", "replay.dump"});
    replay.program = program;
    std::string errors;
    ASSERT_EQ(run_to_end(replay, window_timeout, &errors), 0) << errors;
    EXPECT_TRUE(read_file(scratch_ / "replay.dump") == window);
  }

  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
};

// The demonstration's only input is Escape, but keys typed, a pause and
// single frames run with F10 change when the frames are drawn, and the log
// must hold all of it.
TEST_F(WindowReplay, TheDemonstrationWithPauseAndStepsReplaysHeadless) {
  ASSERT_NO_FATAL_FAILURE(start(MODE13_BINARY, {"--ticks", "4321", "--record-input", "session.log",
                                                "--dump", "window.dump"}));
  ASSERT_NO_FATAL_FAILURE(act({{"key", "a"},
                               {"key", "alt+Pause"},
                               {"key", "F10"},
                               {"key", "F10"},
                               {"key", "F12"},
                               {"key", "shift+b"},
                               {"key", "alt+Pause"},
                               {"key", "Left"}}));
  ASSERT_TRUE(child_->wait_for_line("screenshot mode13-0000.png", window_timeout))
      << child_->error_output();
  ASSERT_NO_FATAL_FAILURE(end_and_replay(MODE13_BINARY));
  // The screenshot names the command that draws it again from the log: it
  // draws the same file, text and all.
  const std::string comment = test_support::png_texts(scratch_ / "mode13-0000.png")["Comment"];
  const std::string start = "mode13 --headless --replay session.log --frames ";
  const std::string end = " --screenshot FILE.png draws this picture again";
  ASSERT_EQ(comment.rfind(start, 0), 0U) << comment;
  ASSERT_GT(comment.size(), start.size() + end.size());
  ASSERT_EQ(comment.substr(comment.size() - end.size()), end) << comment;
  const std::string frames =
      comment.substr(start.size(), comment.size() - start.size() - end.size());
  std::string errors;
  ASSERT_EQ(run_to_end(mode13({"--headless", "--replay", "session.log", "--frames", frames,
                               "--screenshot", "again.png"}),
                       window_timeout, &errors),
            0)
      << errors;
  EXPECT_TRUE(read_file(scratch_ / "again.png") == read_file(scratch_ / "mode13-0000.png"));
}

#ifdef PAINT_PROGRAM
// Strokes with the left and the right button and a colour chosen in the bar.
TEST_F(WindowReplay, APaintingReplaysHeadless) {
  ASSERT_NO_FATAL_FAILURE(start(
      PAINT_PROGRAM, {"--scale", "2", "--record-input", "session.log", "--dump", "window.dump"}));
  ASSERT_NO_FATAL_FAILURE(act({{"mousemove", "100", "100"},
                               {"mousedown", "1"},
                               {"mousemove", "300", "200"},
                               {"mousemove", "500", "120"},
                               {"mouseup", "1"},
                               {"mousemove", "185", "380"},  // the bar's red box
                               {"click", "1"},
                               {"mousemove", "120", "300"},
                               {"mousedown", "1"},
                               {"mousemove", "400", "300"},
                               {"mouseup", "1"},
                               {"mousemove", "250", "250"},
                               {"mousedown", "3"},
                               {"mousemove", "250", "330"},
                               {"mouseup", "3"}}));
  ASSERT_NO_FATAL_FAILURE(end_and_replay(PAINT_PROGRAM));
}
#endif

}  // namespace

}  // namespace window_test
