// How large the window opens on displays of several sizes, and what a
// window of any size shows: --scale N clamped to the display, --scale fit,
// --any-scale, and a window made smaller than the picture, which shows it
// scaled down rather than cut. Each test starts an X server of the size it
// needs; there is no window manager.
#include <fstream>
#include <iterator>
#include <thread>

#include "host/palette_widening.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

namespace window_test {

namespace {

constexpr std::size_t screen_bytes = 64000;
constexpr int picture_width = 320;
constexpr int picture_height = 200;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dump's screen through its DAC at `width` x `height`: each pixel the
// picture's pixel under it, column x * 320 / width and row y * 200 / height.
Image reduced_picture(const std::vector<std::uint8_t>& dump, int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto offset = static_cast<std::size_t>(y * picture_height / height) * picture_width +
                          static_cast<std::size_t>(x * picture_width / width);
      const std::size_t entry = screen_bytes + 3 * std::size_t{dump[offset]};
      image.rgb.push_back(std::uint32_t{host::widen_level(dump[entry])} << 16 |
                          std::uint32_t{host::widen_level(dump[entry + 1])} << 8 |
                          host::widen_level(dump[entry + 2]));
    }
  }
  return image;
}

std::size_t differences(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) {
    return a.rgb.size() + b.rgb.size();
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    count += a.rgb[i] != b.rgb[i] ? 1U : 0U;
  }
  return count;
}

struct Size {
  int width;
  int height;
};

class WindowScale : public WindowTest {
 protected:
  // mode13 with `args` on an X server of `screen`'s size, of its own.
  void start(Size screen, std::vector<std::string> args, bool hold = false) {
    screen_ = std::make_unique<XvfbServer>(screen.width, screen.height);
    ASSERT_TRUE(screen_->ok()) << screen_->error();
    Launch launch = mode13(std::move(args));
    for (auto& [name, value] : launch.set_env) {
      if (name == "DISPLAY") {
        value = screen_->display();
      }
    }
    if (hold) {
      launch.set_env.emplace_back("MODE13_HOLD_LAST_FRAME", "1");
    }
    if (!home_.empty()) {
      launch.set_env.emplace_back("HOME", home_);
    }
    child_ = std::make_unique<ChildProcess>(launch);
    x_ = std::make_unique<XDisplay>(screen_->display());
    ASSERT_TRUE(x_->ok());
    const auto id = x_->wait_for_window(child_->pid(), window_timeout);
    ASSERT_TRUE(id) << child_->error_output();
    window_ = *id;
    x_->focus(window_);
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

  bool xdotool_here(std::vector<std::string> args) const {
    const Launch launch{.program = XDOTOOL_PROGRAM,
                        .args = std::move(args),
                        .set_env = {{"DISPLAY", screen_->display()}},
                        .unset_env = {},
                        .directory = {}};
    return run_to_end(launch, window_timeout) == 0;
  }
  // As a user's drag of the window's corner.
  bool resize(Size size) {
    return xdotool_here({"windowsize", std::to_string(window_), std::to_string(size.width),
                         std::to_string(size.height)});
  }
  bool key(const std::string& keys) {
    return xdotool_here({"key", "--window", std::to_string(window_), keys});
  }

  void close_and_expect_status_zero() {
    EXPECT_TRUE(x_->close(window_));
    EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
    x_.reset();
    child_.reset();
    screen_.reset();
  }

  std::unique_ptr<XvfbServer> screen_;
  std::string home_;  // HOME for the program, if not the test's own
  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
};

// The window's first size on a display: the largest whole scale that fits
// with room for a title bar (48 lines), or with --any-scale the largest size
// in the picture's shape; a --scale too large for the display is cut down
// to the largest whole scale, in one line on stderr.
TEST_F(WindowScale, TheFirstWindowFitsTheDisplay) {
  const struct {
    Size screen;
    std::vector<std::string> args;
    Size window;
    const char* says;  // on stderr, or nothing
  } cases[] = {
      {{640, 480},
       {"--scale", "5"},
       {640, 400},
       "mode13: --scale 5 is larger than the display (640 x 480); scale 2"},
      {{1920, 1080}, {"--scale", "fit"}, {1600, 1000}, nullptr},
      {{1920, 1080}, {}, {1600, 1000}, nullptr},
      {{1920, 1080}, {"--scale", "fit", "--aspect"}, {1280, 960}, nullptr},
      // (1080 - 48) x 1.6 = 1651.2 columns; 1651 x 200 / 320 = 1031 lines.
      {{1920, 1080}, {"--any-scale"}, {1651, 1031}, nullptr},
      {{1920, 1080}, {"--any-scale", "--aspect"}, {1376, 1032}, nullptr},
      {{1920, 1080}, {"--any-scale", "--scale", "3"}, {960, 600}, nullptr},
  };
  for (const auto& c : cases) {
    std::string name = std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height);
    for (const std::string& arg : c.args) {
      name += " " + arg;
    }
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(start(c.screen, c.args));
    const auto at = wait_for_geometry(c.window.width, c.window.height);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->width, c.window.width);
    EXPECT_EQ(at->height, c.window.height);
    if (c.says != nullptr) {
      EXPECT_TRUE(child_->wait_for_line(c.says, window_timeout)) << child_->error_output();
    }
    close_and_expect_status_zero();
  }
}

// Shift+F8 brings the window back to the largest that fits: with
// --any-scale the largest size in the picture's shape, not a whole scale.
TEST_F(WindowScale, ShiftF8RefitsAtAnyScale) {
  ASSERT_NO_FATAL_FAILURE(start({1920, 1080}, {"--scale", "1", "--any-scale"}));
  ASSERT_TRUE(wait_for_geometry(320, 200));
  ASSERT_TRUE(key("shift+F8"));
  const auto refitted = wait_for_geometry(1651, 1031);
  ASSERT_TRUE(refitted);
  EXPECT_EQ(refitted->width, 1651);
  EXPECT_EQ(refitted->height, 1031);
  EXPECT_EQ(refitted->x, (1920 - 1651) / 2);
  close_and_expect_status_zero();
}

// A window made smaller than the picture shows all of it scaled down, each
// pixel its nearest neighbour in the picture (half size: every second
// column and row); with --any-scale a larger window shows it at a scale
// that is not whole. Read back from the X server and held to the headless
// run's dump.
TEST_F(WindowScale, AWindowOfAnySizeShowsTheWholePicture) {
  const std::vector<std::string> run{"--ticks", "12345", "--frames", "100"};
  std::vector<std::string> headless = run;
  headless.insert(headless.end(), {"--headless", "--dump", "headless.dump"});
  ASSERT_EQ(run_to_end(mode13(headless), window_timeout), 0);
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  ASSERT_EQ(dump.size(), screen_bytes + 768);
  const struct {
    std::vector<std::string> args;
    Size window;
    Size picture;  // centred in the window
  } cases[] = {
      {{"--scale", "1"}, {160, 100}, {160, 100}},
      {{"--scale", "2"}, {200, 300}, {200, 125}},
      {{"--scale", "2", "--any-scale"}, {721, 451}, {721, 450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
    std::vector<std::string> args = run;
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, args, true));
    ASSERT_TRUE(child_->wait_for_line("holding the last frame", window_timeout))
        << child_->error_output();
    ASSERT_TRUE(resize(c.window));
    const Image picture = reduced_picture(dump, c.picture.width, c.picture.height);
    Image expected{c.window.width, c.window.height, {}};
    expected.rgb.assign(static_cast<std::size_t>(c.window.width * c.window.height), 0);
    const int left = (c.window.width - c.picture.width) / 2;
    const int top = (c.window.height - c.picture.height) / 2;
    for (int y = 0; y < picture.height; ++y) {
      std::copy_n(
          picture.rgb.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
          expected.rgb.begin() + static_cast<std::ptrdiff_t>(y + top) * expected.width + left);
    }
    std::optional<Image> shown;
    for (int attempt = 0; attempt < 100; ++attempt) {
      shown = x_->capture(window_);
      if (shown && differences(*shown, expected) == 0) {
        break;
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, c.window.width);
    EXPECT_EQ(shown->height, c.window.height);
    EXPECT_EQ(differences(*shown, expected), 0U);
    close_and_expect_status_zero();
  }
}

std::string read_text(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

// The window's scale, 4:3 and scanlines as a run leaves them are written
// into the settings file (the user's own lines kept as they were), and the
// next run opens with them; a run that changes nothing, or one with
// --no-config, leaves the file alone.
TEST_F(WindowScale, TheNextRunOpensAsTheLastOneEnded) {
  const std::filesystem::path folder = scratch_ / "config";
  const std::filesystem::path file = folder / "mode13.conf";
  std::filesystem::create_directories(folder);
  const std::string mine = "# my settings\nfps = 70\n\nscanlines = false   \n";
  std::ofstream(file, std::ios::binary) << mine;

  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {"--scale", "2"}));
  ASSERT_TRUE(wait_for_geometry(640, 400));
  ASSERT_TRUE(key("F8"));
  ASSERT_TRUE(wait_for_geometry(640, 480));
  ASSERT_TRUE(resize({960, 720}));
  ASSERT_TRUE(wait_for_geometry(960, 720));
  ASSERT_TRUE(key("F7"));
  // F7 shows its notice once it has been taken.
  std::this_thread::sleep_for(milliseconds(300));
  close_and_expect_status_zero();
  const std::string remembered =
      "# my settings\nfps = 70\n\nscanlines = true\naspect = true\nscale = 3\n";
  EXPECT_EQ(read_text(file), remembered);

  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {}));
  const auto again = wait_for_geometry(960, 720);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width, 960);
  EXPECT_EQ(again->height, 720);
  close_and_expect_status_zero();
  EXPECT_EQ(read_text(file), remembered);

  // The command line wins over the file, and --no-config neither reads it
  // nor writes it.
  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {"--scale", "1"}));
  ASSERT_TRUE(wait_for_geometry(320, 240));
  close_and_expect_status_zero();
  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {"--no-config"}));
  ASSERT_TRUE(wait_for_geometry(1280, 800));
  ASSERT_TRUE(key("F8"));
  ASSERT_TRUE(wait_for_geometry(1280, 960));
  close_and_expect_status_zero();
  EXPECT_EQ(read_text(file), remembered);
}

// F12 and F9 write in --capture-dir's folder (made if missing); started
// from the desktop entry, in the pictures folder that user-dirs.dirs names.
TEST_F(WindowScale, F12AndF9WriteInTheCaptureFolder) {
  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {"--scale", "1", "--capture-dir", "shots/new"}));
  EXPECT_TRUE(std::filesystem::is_directory(scratch_ / "shots" / "new"));
  ASSERT_TRUE(key("F12"));
  EXPECT_TRUE(child_->wait_for_line("mode13: screenshot shots/new/mode13-0000.png", window_timeout))
      << child_->error_output();
  ASSERT_TRUE(key("F9"));
  EXPECT_TRUE(child_->wait_for_line("mode13: recording shots/new/mode13-0000.gif", window_timeout))
      << child_->error_output();
  ASSERT_TRUE(key("F9"));
  EXPECT_TRUE(child_->wait_for_line("in shots/new/mode13-0000.gif", window_timeout))
      << child_->error_output();
  close_and_expect_status_zero();
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch_ / "shots" / "new" / "mode13-0000.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch_ / "shots" / "new" / "mode13-0000.gif"));

  const std::filesystem::path pictures = scratch_ / "home" / "Bilder";
  std::filesystem::create_directories(scratch_ / "config");
  std::ofstream(scratch_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  home_ = (scratch_ / "home").string();
  ASSERT_NO_FATAL_FAILURE(start({1280, 1024}, {"--scale", "1", "--from-desktop"}));
  ASSERT_TRUE(key("F12"));
  EXPECT_TRUE(child_->wait_for_line("mode13: screenshot " + (pictures / "mode13-0000.png").string(),
                                    window_timeout))
      << child_->error_output();
  close_and_expect_status_zero();
  EXPECT_TRUE(std::filesystem::is_regular_file(pictures / "mode13-0000.png"));
}

}  // namespace

}  // namespace window_test
