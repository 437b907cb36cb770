// The window's own keys, as a user presses them, seen where a user sees
// them: the window's title, its place on the screen, the files it writes.
// There is no window manager on the test's X server.
#include <png.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "host/palette_widening.h"
#include "tests/host/png_text.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

namespace window_test {

namespace {

constexpr std::size_t screen_bytes = 64000;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The colour numbers of an indexed PNG.
std::vector<std::uint8_t> png_pixels(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return {};
  }
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, colormap.data()) == 0) {
    return {};
  }
  return pixels;
}

class WindowKeys : public WindowTest {
 protected:
  // Starts mode13 (or `program`) with `args` and waits for its window.
  void start(std::vector<std::string> args, bool hold = false, const char* program = nullptr) {
    Launch launch = mode13(std::move(args));
    if (program != nullptr) {
      launch.program = program;
    }
    if (hold) {
      launch.set_env.emplace_back("MODE13_HOLD_LAST_FRAME", "1");
    }
    child_ = std::make_unique<ChildProcess>(launch);
    x_ = std::make_unique<XDisplay>(xvfb_.display());
    ASSERT_TRUE(x_->ok());
    const auto id = x_->wait_for_window(child_->pid(), window_timeout);
    ASSERT_TRUE(id) << child_->error_output();
    window_ = *id;
    x_->focus(window_);
  }

  bool key(const std::string& keys) {
    return xdotool({"key", "--window", std::to_string(window_), keys});
  }

  // Waits until `done` holds for the title; the last title read.
  std::string wait_for_title(const std::function<bool(const std::string&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    std::string title = x_->title(window_);
    while (!done(title) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
      title = x_->title(window_);
    }
    return title;
  }

  // The frame the title says the run is paused at; 0 if it does not say.
  std::uint64_t paused_frame() {
    static const std::regex paused("paused at frame ([0-9]+)");
    std::smatch match;
    const std::string title =
        wait_for_title([](const std::string& t) { return std::regex_search(t, paused); });
    return std::regex_search(title, match, paused) ? std::stoull(match[1]) : 0;
  }

  std::optional<Geometry> wait_for_geometry(int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    std::optional<Geometry> at = x_->geometry(window_);
    while ((!at || at->width != width || at->height != height) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
      at = x_->geometry(window_);
    }
    return at;
  }

  // The window's picture once the red sign is in it (or at the deadline).
  std::optional<Image> wait_for_sign();

  // F11 makes the 640 x 400 window cover the screen from its corner, and
  // F11 again gives it its size back.
  void fullscreen_and_back() {
    ASSERT_TRUE(key("F11"));
    const auto full = wait_for_geometry(XvfbServer::screen_width, XvfbServer::screen_height);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
    EXPECT_EQ(full->width, XvfbServer::screen_width);
    EXPECT_EQ(full->height, XvfbServer::screen_height);
    ASSERT_TRUE(key("F11"));
    const auto back = wait_for_geometry(640, 400);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 400);
  }

  void close_and_expect_status_zero() {
    EXPECT_TRUE(x_->close(window_));
    EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
  }

  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
};

// Alt+Pause stops the run at a frame and it stays there; F10 runs exactly
// one frame more each time. A screenshot of the paused frame, taken with the
// scanlines on and a notice over the picture, holds neither, and names the
// run: the headless run of its tick count and frame count draws the same.
TEST_F(WindowKeys, PauseStepAndAScreenshotThatAHeadlessRunRepeats) {
  ASSERT_NO_FATAL_FAILURE(start({"--ticks", "12345", "--scale", "2"}));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  ASSERT_TRUE(key("alt+Pause"));
  const std::uint64_t frame = paused_frame();
  ASSERT_GT(frame, 0U) << x_->title(window_);
  std::this_thread::sleep_for(milliseconds(300));  // paused: nothing moves on
  EXPECT_EQ(paused_frame(), frame);
  for (std::uint64_t step = 1; step <= 2; ++step) {
    ASSERT_TRUE(key("F10"));
    const std::string want = "paused at frame " + std::to_string(frame + step) + " ";
    EXPECT_NE(wait_for_title([&want](const std::string& t) {
                return t.find(want) != std::string::npos;
              }).find(want),
              std::string::npos);
  }
  ASSERT_TRUE(key("F7"));  // scanlines on
  ASSERT_TRUE(key("F12"));
  const auto shot = scratch_ / "mode13-0000.png";
  ASSERT_TRUE(child_->wait_for_line("screenshot mode13-0000.png", window_timeout))
      << child_->error_output();
  const auto texts = test_support::png_texts(shot);
  ASSERT_EQ(texts.count("Frames"), 1U);
  EXPECT_EQ(texts.at("Frames"), std::to_string(frame + 2));
  EXPECT_EQ(texts.at("Ticks"), "12345");

  ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "12345", "--frames", texts.at("Frames"),
                               "--dump", "headless.dump"}),
                       window_timeout),
            0);
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  ASSERT_EQ(dump.size(), screen_bytes + 768);
  const std::vector<std::uint8_t> pixels = png_pixels(shot);
  ASSERT_EQ(pixels.size(), screen_bytes);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), dump.begin()));

  ASSERT_TRUE(key("alt+Pause"));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  close_and_expect_status_zero();
}

#ifdef PAINT_PROGRAM
// A program on the runner is itself everywhere: its window's title, the
// name of F12's file and what is said of it, the PNG's text; and the
// command in the PNG's Comment runs that program (not the demonstration)
// and draws the same picture.
TEST_F(WindowKeys, AProgramNamesItselfInTheTitleItsFilesAndTheirCommand) {
  ASSERT_TRUE(xdotool({"mousemove", "0", "0"}));  // away from the window: no mouse input
  ASSERT_NO_FATAL_FAILURE(start({"--ticks", "12345", "--scale", "2"}, false, PAINT_PROGRAM));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "paint"; }), "paint");
  ASSERT_TRUE(key("alt+Pause"));
  ASSERT_GT(paused_frame(), 0U) << x_->title(window_);
  EXPECT_EQ(x_->title(window_).rfind("paint - paused at frame ", 0), 0U) << x_->title(window_);
  ASSERT_TRUE(key("F12"));
  ASSERT_TRUE(child_->wait_for_line("paint: screenshot paint-0000.png", window_timeout))
      << child_->error_output();
  const auto shot = scratch_ / "paint-0000.png";
  const auto texts = test_support::png_texts(shot);
  ASSERT_EQ(texts.count("Comment"), 1U);
  EXPECT_EQ(texts.at("Software").rfind("paint (mode13 ", 0), 0U) << texts.at("Software");
  const std::string command = "paint --headless --ticks 12345 --frames " + texts.at("Frames") +
                              " --screenshot FILE.png draws this picture again";
  EXPECT_EQ(texts.at("Comment"), command);

  Launch again = mode13({"--headless", "--ticks", "12345", "--frames", texts.at("Frames"),
                         "--screenshot", "again.png"});
  again.program = PAINT_PROGRAM;
  ASSERT_EQ(run_to_end(again, window_timeout), 0);
  const std::vector<std::uint8_t> pixels = png_pixels(shot);
  ASSERT_EQ(pixels.size(), screen_bytes);
  EXPECT_TRUE(pixels == png_pixels(scratch_ / "again.png"));
  EXPECT_EQ(test_support::png_texts(scratch_ / "again.png").at("Comment"), command);
  ASSERT_TRUE(key("alt+Pause"));
  close_and_expect_status_zero();
}
#endif

// The red sign's dots in the picture's top right corner (where the
// demonstration's blur window is, so no red of the picture's own counts: the
// sign is pure 0xFF5050).
std::size_t sign_dots(const Image& image) {
  std::size_t dots = 0;
  for (int y = 0; y < image.height / 4; ++y) {
    for (int x = image.width / 2; x < image.width; ++x) {
      dots += image.rgb[static_cast<std::size_t>(y * image.width + x)] == 0xFF5050 ? 1U : 0U;
    }
  }
  return dots;
}

std::optional<Image> WindowKeys::wait_for_sign() {
  const auto deadline = std::chrono::steady_clock::now() + window_timeout;
  std::optional<Image> shown = x_->capture(window_);
  while ((!shown || sign_dots(*shown) <= 20) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
    shown = x_->capture(window_);
  }
  return shown;
}

// F5 pauses and resumes as Alt+Pause does, for keyboards without a Pause
// key, with a sign in the corner that stays while paused (and is never in a
// screenshot); Escape while paused ends the run at once, with status 0 and
// its files.
TEST_F(WindowKeys, F5PausesWithALastingSignAndEscapeWhilePausedEnds) {
  ASSERT_NO_FATAL_FAILURE(start({"--ticks", "12345", "--scale", "2", "--dump", "end.dump"}));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  ASSERT_TRUE(key("F5"));
  const std::uint64_t frame = paused_frame();
  ASSERT_GT(frame, 0U) << x_->title(window_);
  EXPECT_NE(x_->title(window_).find("(F5 resumes, F10 steps)"), std::string::npos);
  std::this_thread::sleep_for(milliseconds(2500));  // past the notice's two seconds
  EXPECT_EQ(paused_frame(), frame);
  const std::optional<Image> paused = x_->capture(window_);
  ASSERT_TRUE(paused);
  EXPECT_GT(sign_dots(*paused), 20U);
  ASSERT_TRUE(key("F12"));
  ASSERT_TRUE(child_->wait_for_line("screenshot mode13-0000.png", window_timeout));
  ASSERT_TRUE(key("F5"));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  ASSERT_TRUE(key("F5"));
  ASSERT_GT(paused_frame(), frame);
  ASSERT_TRUE(xdotool({"keydown", "Escape"}));  // the window is gone before it comes up
  EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
  xdotool({"keyup", "Escape"});
  EXPECT_EQ(read_file(scratch_ / "end.dump").size(), screen_bytes + 768);
  // The screenshot is the paused frame's, no sign in it.
  const auto texts = test_support::png_texts(scratch_ / "mode13-0000.png");
  ASSERT_EQ(texts.count("Frames"), 1U);
  EXPECT_EQ(texts.at("Frames"), std::to_string(frame));
  ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "12345", "--frames", texts.at("Frames"),
                               "--dump", "headless.dump"}),
                       window_timeout),
            0);
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  const std::vector<std::uint8_t> pixels = png_pixels(scratch_ / "mode13-0000.png");
  ASSERT_EQ(pixels.size(), screen_bytes);
  ASSERT_GE(dump.size(), screen_bytes);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), dump.begin()));
}

// Slow motion and fast forward change how fast the frames come, never the
// machine's own time: a recording made through both is the headless one,
// byte for byte. The title and the sign say which speed it runs at.
TEST_F(WindowKeys, SpeedKeysLeaveTheRecordingAsHeadless) {
  const std::vector<std::string> run{"--ticks", "12345", "--frames", "420", "--every-frame"};
  std::vector<std::string> window = run;
  window.insert(window.end(), {"--scale", "2", "--record", "w.gif", "--dump", "w.dump"});
  ASSERT_NO_FATAL_FAILURE(start(window));
  ASSERT_TRUE(key("shift+F4"));
  const std::string slow = wait_for_title(
      [](const std::string& t) { return t.find("slow motion 1/4") != std::string::npos; });
  EXPECT_NE(slow.find("slow motion 1/4"), std::string::npos) << slow;
  const std::optional<Image> shown = x_->capture(window_);
  ASSERT_TRUE(shown);
  EXPECT_GT(sign_dots(*shown), 20U);  // "REC 1/4"
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(key("F4"));
  EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
  std::vector<std::string> headless = run;
  headless.insert(headless.end(), {"--headless", "--record", "h.gif", "--dump", "h.dump"});
  ASSERT_EQ(run_to_end(mode13(headless), window_timeout), 0);
  const std::vector<std::uint8_t> gif = read_file(scratch_ / "h.gif");
  ASSERT_GT(gif.size(), 0U);
  EXPECT_TRUE(gif == read_file(scratch_ / "w.gif"));
  EXPECT_TRUE(read_file(scratch_ / "h.dump") == read_file(scratch_ / "w.dump"));
}

// A --scale larger than the display is cut down to the largest that fits
// (Xvfb's 1280 x 1024: 4), with one line that says so; Shift+F8 brings a
// window of another size back to that scale.
TEST_F(WindowKeys, AScaleTooLargeIsClampedAndShiftF8RefitsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "9"}));
  const auto clamped = wait_for_geometry(1280, 800);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->width, 1280);
  EXPECT_EQ(clamped->height, 800);
  EXPECT_TRUE(child_->wait_for_line(
      "mode13: --scale 9 is larger than the display (1280 x 1024); scale 4", window_timeout))
      << child_->error_output();
  close_and_expect_status_zero();

  ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
  ASSERT_TRUE(wait_for_geometry(320, 200));
  ASSERT_TRUE(key("shift+F8"));
  const auto refitted = wait_for_geometry(1280, 800);
  ASSERT_TRUE(refitted);
  EXPECT_EQ(refitted->width, 1280);
  EXPECT_EQ(refitted->height, 800);
  close_and_expect_status_zero();
}

// F9 says in the title that it records, and into which file; F9 again
// finishes the file and the title is plain again.
TEST_F(WindowKeys, TheTitleShowsARecording) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2"}));
  ASSERT_TRUE(key("F9"));
  const std::string recording = wait_for_title([](const std::string& t) {
    return t.find("recording mode13-0000.gif") != std::string::npos;
  });
  EXPECT_NE(recording.find("recording mode13-0000.gif"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" frames"), std::string::npos) << recording;
  ASSERT_TRUE(key("F9"));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  EXPECT_TRUE(child_->wait_for_line("recorded ", window_timeout)) << child_->error_output();
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "mode13-0000.gif"));
  close_and_expect_status_zero();
}

// A run recorded with --record says so in its title too, with its frames.
TEST_F(WindowKeys, TheTitleShowsARecordingOfTheWholeRun) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2", "--record", "run.gif"}));
  const std::string title = wait_for_title(
      [](const std::string& t) { return t.find("recording run.gif, ") != std::string::npos; });
  EXPECT_NE(title.find("recording run.gif, "), std::string::npos) << title;
  EXPECT_NE(title.find(" frames"), std::string::npos) << title;
  close_and_expect_status_zero();
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "run.gif"));
}

// Closing the window while F9 records finishes the recording first: the
// file is complete (it ends with the GIF trailer), stderr says how many
// frames it holds, and the run ends with status 0.
TEST_F(WindowKeys, ClosingTheWindowMidRecordingFinishesTheFile) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2"}));
  ASSERT_TRUE(key("F9"));
  ASSERT_TRUE(child_->wait_for_line("recording mode13-0000.gif", window_timeout))
      << child_->error_output();
  close_and_expect_status_zero();
  EXPECT_NE(child_->error_output().find("recorded "), std::string::npos) << child_->error_output();
  EXPECT_NE(child_->error_output().find(" frames in mode13-0000.gif"), std::string::npos)
      << child_->error_output();
  const std::vector<std::uint8_t> bytes = read_file(scratch_ / "mode13-0000.gif");
  ASSERT_GT(bytes.size(), 6U);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B);  // the trailer: a finished file
}

// Without a window manager nobody answers SDL's request for fullscreen: the
// window covers the display itself, at its corner, and F11 puts it back.
TEST_F(WindowKeys, FullscreenCoversTheScreenWithoutAWindowManager) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2"}));
  const auto windowed = wait_for_geometry(640, 400);
  ASSERT_TRUE(windowed);
  ASSERT_NO_FATAL_FAILURE(fullscreen_and_back());
  close_and_expect_status_zero();
}

// Fullscreen has no title to say the run is paused: the red sign says it, in
// the picture's corner, and stays when F11 gives the window its size back.
TEST_F(WindowKeys, TheSignStaysVisibleWhilePausedInFullscreen) {
  ASSERT_NO_FATAL_FAILURE(start({"--ticks", "12345", "--scale", "2"}));
  ASSERT_TRUE(wait_for_geometry(640, 400));
  ASSERT_TRUE(key("F11"));
  ASSERT_TRUE(wait_for_geometry(XvfbServer::screen_width, XvfbServer::screen_height));
  const std::optional<Image> running = x_->capture(window_);
  ASSERT_TRUE(running);
  EXPECT_EQ(sign_dots(*running), 0U);
  ASSERT_TRUE(key("F5"));
  ASSERT_GT(paused_frame(), 0U) << x_->title(window_);
  const std::optional<Image> full = wait_for_sign();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, XvfbServer::screen_width);
  EXPECT_EQ(full->height, XvfbServer::screen_height);
  EXPECT_GT(sign_dots(*full), 20U);
  ASSERT_TRUE(key("F11"));
  const auto back = wait_for_geometry(640, 400);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 640);
  EXPECT_EQ(back->height, 400);
  ASSERT_GT(paused_frame(), 0U) << x_->title(window_);
  const std::optional<Image> windowed = wait_for_sign();
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed->width, 640);
  EXPECT_GT(sign_dots(*windowed), 20U);
  ASSERT_TRUE(key("F5"));
  EXPECT_EQ(wait_for_title([](const std::string& t) { return t == "mode13"; }), "mode13");
  close_and_expect_status_zero();
}

// With a window manager, fullscreen is its to give: F11 asks it, and the
// window covers the screen; F11 again gives the window back its size.
TEST_F(WindowKeys, FullscreenWithAWindowManager) {
#ifndef OPENBOX_PROGRAM
  GTEST_SKIP() << "no openbox here (scripts/setup.sh --tests installs it)";
#else
  // Openbox runs its --startup command once it manages the screen: from
  // then on it answers every new window.
  const std::filesystem::path ready = scratch_ / "manager-ready";
  const ChildProcess manager(
      Launch{.program = OPENBOX_PROGRAM,
             .args = {"--sm-disable", "--startup", "touch " + ready.string()},
             .set_env = {{"DISPLAY", xvfb_.display()}},
             .unset_env = {},
             .directory = scratch_.string()});
  {
    XDisplay x(xvfb_.display());
    ASSERT_TRUE(x.ok());
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    while (!(std::filesystem::exists(ready) && x.window_manager_running()) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(ready));
    ASSERT_TRUE(x.window_manager_running());
  }
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2"}));
  ASSERT_TRUE(wait_for_geometry(640, 400));
  // A request for fullscreen goes to the manager, which hears it only for
  // a window it manages: one it has framed.
  const auto deadline = std::chrono::steady_clock::now() + window_timeout;
  while (!x_->framed(window_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_TRUE(x_->framed(window_));
  ASSERT_NO_FATAL_FAILURE(fullscreen_and_back());
  close_and_expect_status_zero();
#endif
}

// F8 gives the picture the 4:3 shape and back; a window that just held the
// picture keeps holding it at its scale.
TEST_F(WindowKeys, F8TogglesTheFourToThreeShape) {
  ASSERT_NO_FATAL_FAILURE(start({"--scale", "2"}));
  ASSERT_TRUE(wait_for_geometry(640, 400));
  ASSERT_TRUE(key("F8"));
  const auto tall = wait_for_geometry(640, 480);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->height, 480);
  ASSERT_TRUE(key("F8"));
  const auto wide = wait_for_geometry(640, 400);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->height, 400);
  close_and_expect_status_zero();
}

}  // namespace

}  // namespace window_test
