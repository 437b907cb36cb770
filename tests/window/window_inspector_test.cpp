// The inspector's panel (F6) as a user sees it: beside the picture, each
// view's pixels those of the --stages PNG of a headless run of the paused
// frame, and the picture itself, the screenshot and the dump as without it.
#include <png.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>
#include <utility>

#include "host/palette_widening.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

namespace window_test {

namespace {

struct RgbFile {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, as XDisplay reads the window
};

RgbFile read_rgb_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbFile out;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return out;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    out.rgb.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                      bytes[i + 2]);
  }
  return out;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number of a view's pixels that differ from the window's, its view
// drawn from (left, 0) at `scale`, from row `first_row` of the view on.
int differing(const Image& window, const RgbFile& view, int left, int scale, int first_row = 0) {
  if (view.width == 0 || left + view.width * scale > window.width ||
      view.height * scale > window.height) {
    return -1;
  }
  int differ = 0;
  for (int y = first_row; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const auto shown =
          window.rgb[static_cast<std::size_t>(y * scale) * static_cast<std::size_t>(window.width) +
                     static_cast<std::size_t>(left + x * scale)];
      differ += shown != view.rgb[static_cast<std::size_t>(y * view.width + x)] ? 1 : 0;
    }
  }
  return differ;
}

class WindowInspector : public WindowTest {
 protected:
  bool key(const std::string& keys) {
    return xdotool({"key", "--window", std::to_string(window_), keys});
  }

  std::string wait_for_title(const std::regex& pattern) {
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    std::string title = x_->title(window_);
    while (!std::regex_search(title, pattern) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
      title = x_->title(window_);
    }
    return title;
  }

  // Waits until `count` (given the window's pixels) is 0; its last value.
  int wait_until_none(const std::function<int(const Image&)>& count) {
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    int last = -1;
    do {
      if (const auto image = x_->capture(window_)) {
        last = count(*image);
        if (last == 0) {
          return 0;
        }
      }
      std::this_thread::sleep_for(milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return last;
  }

  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
};

// Paused at frame N, scale 2: F6 widens the window by the panel's 392
// columns at scale 1; 1..6 show each view, pixel for pixel the --stages PNG
// of `--headless --ticks 12345 --frames N`; the picture, F12's screenshot
// and the headless dump stay what they are without the panel.
TEST_F(WindowInspector, EachViewIsTheStagesFileOfThePausedFrame) {
  child_ = std::make_unique<ChildProcess>(mode13({"--ticks", "12345", "--scale", "2"}));
  x_ = std::make_unique<XDisplay>(xvfb_.display());
  ASSERT_TRUE(x_->ok());
  const auto id = x_->wait_for_window(child_->pid(), window_timeout);
  ASSERT_TRUE(id) << child_->error_output();
  window_ = *id;
  x_->focus(window_);
  ASSERT_TRUE(key("alt+Pause"));
  std::smatch match;
  const std::regex paused("paused at frame ([0-9]+)");
  const std::string title = wait_for_title(paused);
  ASSERT_TRUE(std::regex_search(title, match, paused)) << title;
  const std::string frame = match[1];

  ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "12345", "--frames", frame, "--stages",
                               "stages", "--dump", "headless.dump"}),
                       window_timeout),
            0);
  ASSERT_TRUE(key("F6"));
  const char* views[] = {"palette",    "colour-index",     "shade-table",
                         "heat-field", "frame-parameters", "gradient"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(views[i]);
    ASSERT_TRUE(key(std::to_string(i + 1)));
    const RgbFile view = read_rgb_png(scratch_ / "stages" / (std::string(views[i]) + ".png"));
    ASSERT_GT(view.width, 0);
    EXPECT_EQ(wait_until_none([&view](const Image& window) {
                return window.width == 640 + 392 ? differing(window, view, 640, 1) : -1;
              }),
              0);
  }
  // Tab goes round to the first view again.
  ASSERT_TRUE(key("Tab"));
  EXPECT_EQ(wait_until_none([&](const Image& window) {
              return differing(window, read_rgb_png(scratch_ / "stages" / "palette.png"), 640, 1);
            }),
            0);

  // The picture beside the panel is the paused frame at scale 2, below the
  // rows where the notice and the pause's sign go.
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  ASSERT_EQ(dump.size(), 64768U);
  RgbFile picture{.width = 320, .height = 200, .rgb = {}};
  for (std::size_t i = 0; i < 64000; ++i) {
    const std::size_t c = 3 * std::size_t{dump[i]};
    picture.rgb.push_back(std::uint32_t{host::widen_level(dump[64000 + c])} << 16 |
                          std::uint32_t{host::widen_level(dump[64000 + c + 1])} << 8 |
                          host::widen_level(dump[64000 + c + 2]));
  }
  EXPECT_EQ(
      wait_until_none([&](const Image& window) { return differing(window, picture, 0, 2, 24); }),
      0);
  ASSERT_TRUE(key("F12"));
  ASSERT_TRUE(child_->wait_for_line("screenshot mode13-0000.png", window_timeout))
      << child_->error_output();
  EXPECT_EQ(read_rgb_png(scratch_ / "mode13-0000.png").rgb, picture.rgb);
  ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "12345", "--frames", frame, "--dump",
                               "plain.dump"}),
                       window_timeout),
            0);
  EXPECT_EQ(read_file(scratch_ / "plain.dump"), dump);

  // F6 again: the window as it was.
  ASSERT_TRUE(key("F6"));
  EXPECT_EQ(wait_until_none([](const Image& window) { return window.width == 640 ? 0 : 1; }), 0);
  ASSERT_TRUE(key("alt+Pause"));
  EXPECT_TRUE(x_->close(window_));
  EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
}

// However the window reaches a frame (--start-frame runs to it unshown,
// Ctrl+F10 100 frames on, Shift+F10 a step back made again from boot or
// from a point kept every 1024 frames), the panel shows that frame's
// numbers and gradient, pixel for pixel the --stages PNGs of a straight
// headless run to it; opened before the jump or after.
TEST_F(WindowInspector, AFrameReachedThroughTimeShowsWhatAStraightRunShows) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<std::string> keys;
    const char* lands;
    bool open_first;  // F6 before the keys: the panel follows the jump
  };
  const Case cases[] = {
      {"--start-frame", "700", {}, "700", false},
      {"Ctrl+F10", "600", {"ctrl+F10"}, "700", true},
      {"Shift+F10 from boot", "500", {"shift+F10"}, "499", false},
      {"Shift+F10 from a kept point", "1030", {"shift+F10"}, "1029", true},
      {"Shift+F10 onto a kept point", "2049", {"shift+F10"}, "2048", false},
      {"Ctrl+Shift+F10 then Ctrl+F10", "1100", {"ctrl+shift+F10", "ctrl+F10"}, "1100", true},
  };
  x_ = std::make_unique<XDisplay>(xvfb_.display());
  ASSERT_TRUE(x_->ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stages = std::string("stages-") + c.lands;
    ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "4321", "--frames", c.lands, "--stages",
                                 stages}),
                         window_timeout),
              0);
    child_ = std::make_unique<ChildProcess>(
        mode13({"--ticks", "4321", "--scale", "2", "--start-frame", c.start, "--paused"}));
    const auto id = x_->wait_for_window(child_->pid(), window_timeout);
    ASSERT_TRUE(id) << child_->error_output();
    window_ = *id;
    x_->focus(window_);
    const std::regex at_start(std::string("paused at frame ") + c.start + " ");
    ASSERT_TRUE(std::regex_search(wait_for_title(at_start), at_start)) << x_->title(window_);
    if (c.open_first) {
      ASSERT_TRUE(key("F6"));
    }
    for (const std::string& k : c.keys) {
      ASSERT_TRUE(key(k));
      std::this_thread::sleep_for(milliseconds(200));  // one jump at a time
    }
    const std::regex landed(std::string("paused at frame ") + c.lands + " ");
    ASSERT_TRUE(std::regex_search(wait_for_title(landed), landed)) << x_->title(window_);
    if (!c.open_first) {
      ASSERT_TRUE(key("F6"));
    }
    for (const auto& [number, view] : {std::pair{"5", "frame-parameters"}, {"6", "gradient"}}) {
      SCOPED_TRACE(view);
      ASSERT_TRUE(key(number));
      const RgbFile straight = read_rgb_png(scratch_ / stages / (std::string(view) + ".png"));
      ASSERT_GT(straight.width, 0);
      EXPECT_EQ(wait_until_none([&straight](const Image& window) {
                  return window.width == 640 + 392 ? differing(window, straight, 640, 1) : -1;
                }),
                0);
    }
    EXPECT_TRUE(x_->close(window_));
    EXPECT_EQ(child_->wait(window_timeout), 0) << child_->error_output();
  }
}

}  // namespace

}  // namespace window_test
