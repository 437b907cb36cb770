// Text in the window: text mode's cells and the BIOS's glyphs in mode 0x13
// look in the window as they do in the headless run's screenshot.
#include <png.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

#if defined(SCORE_PROGRAM) && defined(TEXT_TOUR_PROGRAM)

namespace window_test {

namespace {

// A PNG as 0xRRGGBB pixels, each `scale` wide and high.
std::optional<Image> png_picture(const std::filesystem::path& path, int scale) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    return std::nullopt;
  }
  const int width = static_cast<int>(png.width);
  Image image{width * scale, static_cast<int>(png.height) * scale, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto at = static_cast<std::size_t>(((y / scale) * width + x / scale) * 3);
      image.rgb.push_back(std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 |
                          rgb[at + 2]);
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

class WindowText : public WindowTest {
 protected:
  // `program` with `run` headless (its screenshot, each pixel `picture_scale`
  // wide) and in a window of `scale`: the window's last frame is that picture.
  void compare(const char* program, const std::vector<std::string>& run, int scale,
               int picture_scale) {
    std::vector<std::string> headless = run;
    headless.insert(headless.end(), {"--headless", "--screenshot", "h.png"});
    Launch headless_launch = mode13(headless);
    headless_launch.program = program;
    std::string error;
    ASSERT_EQ(run_to_end(headless_launch, window_timeout, &error), 0) << error;
    const std::optional<Image> expected = png_picture(scratch_ / "h.png", picture_scale);
    ASSERT_TRUE(expected);

    std::vector<std::string> window = run;
    window.insert(window.end(), {"--scale", std::to_string(scale)});
    Launch launch = mode13(window);
    launch.program = program;
    launch.set_env.emplace_back("MODE13_HOLD_LAST_FRAME", "1");
    ChildProcess child(launch);
    ASSERT_TRUE(child.wait_for_line("holding the last frame", window_timeout))
        << child.error_output();
    XDisplay x(xvfb_.display());
    ASSERT_TRUE(x.ok());
    const auto id = x.wait_for_window(child.pid(), window_timeout);
    ASSERT_TRUE(id);
    std::optional<Image> shown;
    for (int attempt = 0; attempt < 50; ++attempt) {
      shown = x.capture(*id);
      if (shown && differences(*shown, *expected) == 0) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(differences(*shown, *expected), 0U);
    EXPECT_TRUE(x.close(*id));
    EXPECT_EQ(child.wait(window_timeout), 0) << child.error_output();
  }
};

// Text mode's 640 x 400 picture fills a window of scale 2 pixel for pixel;
// the BIOS's glyphs in mode 0x13 are pixels like any other.
TEST_F(WindowText, TextModeAndGlyphsLookAsInTheScreenshot) {
  {
    SCOPED_TRACE("text mode");
    compare(TEXT_TOUR_PROGRAM, {"--frames", "2"}, 2, 1);
  }
  {
    SCOPED_TRACE("fifty rows");
    compare(TEXT_TOUR_PROGRAM, {"--frames", "3"}, 2, 1);
  }
  {
    SCOPED_TRACE("examples/score");
    compare(SCORE_PROGRAM, {"--ticks", "1", "--frames", "200"}, 2, 2);
  }
}

}  // namespace

}  // namespace window_test

#endif
