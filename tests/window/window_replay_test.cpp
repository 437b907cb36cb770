// A session in the window, with keys, the window's own keys and the mouse,
// recorded with --record-input and replayed headless: the same last frame,
// byte for byte, as the window's own --dump of it; and a screenshot taken
// on the way names the replay that draws it again.
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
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

  // Waits until the title says the run is paused at `frame`.
  bool paused_at(std::uint64_t frame) {
    const std::string want = "paused at frame " + std::to_string(frame) + " ";
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (x_->title(window_).find(want) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  // F12 now: the screenshot's pixels and palette equal the dump of the
  // headless run of `frames` frames with `run`'s arguments.
  void screenshot_is_frame(int number, const std::vector<std::string>& run, std::uint64_t frames) {
    const std::string name = "mode13-000" + std::to_string(number) + ".png";
    act({{"key", "F12"}});
    ASSERT_TRUE(child_->wait_for_line("screenshot " + name, window_timeout))
        << child_->error_output();
    EXPECT_EQ(test_support::png_texts(scratch_ / name)["Frames"], std::to_string(frames));
    std::vector<std::string> headless{"--headless", "--frames", std::to_string(frames),
                                      "--screenshot", "straight.png"};
    headless.insert(headless.end(), run.begin(), run.end());
    std::string errors;
    ASSERT_EQ(run_to_end(mode13(headless), window_timeout, &errors), 0) << errors;
    // The same PNG, text and all, when the pictures are the same.
    const auto shot = read_file(scratch_ / name);
    const auto straight = read_file(scratch_ / "straight.png");
    EXPECT_TRUE(shot == straight) << name << " is not frame " << frames;
  }

  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
};

// --start-frame runs unshown to its frame; Shift+F10 steps back one frame,
// Ctrl+Shift+F10 100, Ctrl+F10 on 100: each lands paused on exactly the
// frame a straight headless run of that many frames ends on.
TEST_F(WindowReplay, StepsBackAndJumpsLandOnTheFramesAStraightRunGives) {
  const std::vector<std::string> run{"--ticks", "12345"};
  std::vector<std::string> args = run;
  args.insert(args.end(), {"--start-frame", "1500", "--paused", "--scale", "1"});
  ASSERT_NO_FATAL_FAILURE(start(MODE13_BINARY, args));
  ASSERT_TRUE(paused_at(1500)) << x_->title(window_);
  act({{"key", "shift+F10"}});
  ASSERT_TRUE(paused_at(1499)) << x_->title(window_);
  ASSERT_NO_FATAL_FAILURE(screenshot_is_frame(0, run, 1499));
  act({{"key", "ctrl+shift+F10"}});
  ASSERT_TRUE(paused_at(1399)) << x_->title(window_);
  ASSERT_NO_FATAL_FAILURE(screenshot_is_frame(1, run, 1399));
  act({{"key", "ctrl+F10"}});
  ASSERT_TRUE(paused_at(1499)) << x_->title(window_);
  act({{"key", "F10"}});
  ASSERT_TRUE(paused_at(1500)) << x_->title(window_);
  ASSERT_NO_FATAL_FAILURE(screenshot_is_frame(2, run, 1500));
  EXPECT_TRUE(x_->close(window_));
  EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
}

// The window keeps a point of the run every 1024 frames: a step back onto
// one, and one more, go on from the point before it (the inspector cannot
// show a kept frame's own), 1024 and 1023 frames on; each lands on the
// straight run's frame.
TEST_F(WindowReplay, StepsBackOntoAndPastAKeptPointLandOnTheStraightRunsFrames) {
  const std::vector<std::string> run{"--ticks", "777"};
  std::vector<std::string> args = run;
  args.insert(args.end(), {"--start-frame", "2049", "--paused", "--scale", "1"});
  ASSERT_NO_FATAL_FAILURE(start(MODE13_BINARY, args));
  ASSERT_TRUE(paused_at(2049)) << x_->title(window_);
  act({{"key", "shift+F10"}});
  ASSERT_TRUE(paused_at(2048)) << x_->title(window_);
  ASSERT_NO_FATAL_FAILURE(screenshot_is_frame(0, run, 2048));
  act({{"key", "shift+F10"}});
  ASSERT_TRUE(paused_at(2047)) << x_->title(window_);
  ASSERT_NO_FATAL_FAILURE(screenshot_is_frame(1, run, 2047));
  EXPECT_TRUE(x_->close(window_));
  EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
}

#ifdef PAINT_PROGRAM
// A step back in a replayed painting makes the run again with its input:
// the frame before, strokes and all. Stepping back then drawing anew drops
// the log's later strokes (the window's own log of the run says so).
TEST_F(WindowReplay, AStepBackInAPaintingKeepsItsInputUntilNewInputComes) {
  std::filesystem::copy_file(PAINT_DRAWING_LOG, scratch_ / "drawing.log");
  const std::vector<std::string> run{"--replay", "drawing.log"};
  ASSERT_NO_FATAL_FAILURE(
      start(PAINT_PROGRAM, {"--replay", "drawing.log", "--start-frame", "600", "--paused",
                            "--scale", "2", "--record-input", "again.log"}));
  ASSERT_TRUE(paused_at(600)) << x_->title(window_);
  act({{"key", "shift+F10"}});
  ASSERT_TRUE(paused_at(599)) << x_->title(window_);
  Launch straight =
      mode13({"--headless", "--replay", "drawing.log", "--frames", "599", "--dump", "599.dump"});
  straight.program = PAINT_PROGRAM;
  ASSERT_EQ(run_to_end(straight, window_timeout), 0);
  // New input while paused takes over: the log's strokes after frame 599
  // are gone from the run's own log, which ends with the new key.
  act({{"keydown", "Escape"}});
  ASSERT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
  const auto log = read_file(scratch_ / "again.log");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("\nframes 599\n"), std::string::npos) << text;
  // The drawing's events went on to frame 777; none after 599 is left.
  std::istringstream lines(text);
  std::string line;
  std::uint64_t last_event_frame = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      last_event_frame = std::stoull(line);
    }
  }
  EXPECT_EQ(last_event_frame, 599U) << text;
  Launch again =
      mode13({"--headless", "--replay", "again.log", "--frames", "599", "--dump", "again.dump"});
  again.program = PAINT_PROGRAM;
  ASSERT_EQ(run_to_end(again, window_timeout), 0);
  EXPECT_TRUE(read_file(scratch_ / "again.dump") == read_file(scratch_ / "599.dump"));
}
#endif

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
