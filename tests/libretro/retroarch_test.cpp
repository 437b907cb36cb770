// The core in RetroArch itself, under a virtual X server of the test's own:
// a run of N frames ends with RetroArch's own screenshot, whose pixels are
// the colours of the headless program's PNG after N frames; --record writes
// a video of the run. RetroArch gets a home, a configuration and a session
// bus of its own (dbus-run-session: without one Debian's RetroArch stops at
// start), so nothing of the user's is read or written.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"
#include "tests/window/xvfb_server.h"

namespace {

using test_support::ScratchFolder;

struct Rgb {
  std::vector<std::uint8_t> bytes;  // red, green, blue a pixel, rows packed
  unsigned width = 0;
  unsigned height = 0;

  [[nodiscard]] std::uint32_t at(unsigned x, unsigned y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 3;
    return std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
  }
};

Rgb read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path;
    return rgb;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.width = image.width;
  rgb.height = image.height;
  rgb.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "cannot decode " << path;
    rgb = {};
  }
  return rgb;
}

// The headless program's screenshot after `frames` frames from `ticks`.
Rgb headless_png(const ScratchFolder& folder, std::uint32_t ticks, unsigned frames) {
  const test_support::Finished run = test_support::run_program(
      {MODE13_BINARY, "--headless", "--ticks", std::to_string(ticks), "--frames",
       std::to_string(frames), "--screenshot", "headless.png"},
      folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return read_png(folder.path() / "headless.png");
}

class RetroArch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << xvfb_.error();
    std::ofstream(options_) << "mode13_ticks = \"" << ticks << "\"\n";
  }

  // RetroArch with the core for `frames` frames, and `extra` arguments.
  test_support::Finished retroarch(unsigned frames, bool gpu_screenshot,
                                   const std::vector<std::string>& extra) {
    std::ofstream(config_) << "video_driver = \"gl\"\n"
                           << "audio_driver = \"null\"\n"
                           << "input_driver = \"x\"\n"
                           << "menu_driver = \"null\"\n"
                           << "video_vsync = \"false\"\n"
                           << "video_smooth = \"false\"\n"
                           << "video_font_enable = \"false\"\n"
                           << "video_shader_enable = \"false\"\n"
                           << "video_gpu_screenshot = \"" << (gpu_screenshot ? "true" : "false")
                           << "\"\n"
                           << "video_window_custom_size_enable = \"true\"\n"
                           << "video_window_width = \"960\"\n"
                           << "video_window_height = \"720\"\n"
                           << "config_save_on_exit = \"false\"\n"
                           << "gamemode_enable = \"false\"\n"
                           << "suspend_screensaver_enable = \"false\"\n"
                           << "global_core_options = \"true\"\n"
                           << "core_options_path = \"" << options_.string() << "\"\n";
    std::vector<std::string> argv = {"/usr/bin/timeout",
                                     "120",
                                     DBUS_RUN_SESSION_PROGRAM,
                                     "--",
                                     RETROARCH_PROGRAM,
                                     "--config",
                                     config_.string(),
                                     "-L",
                                     MODE13_CORE,
                                     "--max-frames=" + std::to_string(frames)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return test_support::run_program(
        {.argv = argv,
         .folder = folder_.path(),
         .extra_env = {"HOME=" + folder_.path().string(), "DISPLAY=" + xvfb_.display(),
                       "XDG_CONFIG_HOME=" + (folder_.path() / "config").string()}});
  }

  static constexpr std::uint32_t ticks = 12345;
  window_test::XvfbServer xvfb_;
  ScratchFolder folder_;
  std::filesystem::path config_ = folder_.path() / "retroarch.cfg";
  std::filesystem::path options_ = folder_.path() / "options.cfg";
};

// Two screenshots: the core's picture as RetroArch took it (320 x 200, its
// pixels one for one), and the window as the GPU drew it (the 4:3 picture
// filling a 960 x 720 window, smoothing off: each picture pixel a rectangle
// 3 wide and 3.6 high, whose middle has its colour).
TEST_F(RetroArch, ScreenshotsShowTheHeadlessPicture) {
  const struct {
    bool gpu;
    unsigned width;
    unsigned height;
  } shots[] = {{false, 320, 200}, {true, 960, 720}};
  for (const unsigned frames : {1U, 100U}) {
    const Rgb expected = headless_png(folder_, ticks, frames);
    ASSERT_EQ(expected.width, 320U);
    for (const auto& shot : shots) {
      SCOPED_TRACE(std::to_string(frames) + " frames, " + (shot.gpu ? "the window" : "the core's"));
      const std::filesystem::path path = folder_.path() / "shot.png";
      std::filesystem::remove(path);
      const test_support::Finished run =
          retroarch(frames, shot.gpu, {"--max-frames-ss", "--max-frames-ss-path=" + path.string()});
      ASSERT_EQ(run.status, 0) << run.err;
      const Rgb seen = read_png(path);
      ASSERT_EQ(seen.width, shot.width);
      ASSERT_EQ(seen.height, shot.height);
      std::size_t unlike = 0;
      for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
          const unsigned sx = (2 * x + 1) * shot.width / 640;
          const unsigned sy = (2 * y + 1) * shot.height / 400;
          unlike += seen.at(sx, sy) == expected.at(x, y) ? 0U : 1U;
        }
      }
      EXPECT_EQ(unlike, 0U);
    }
  }
}

// Debian's RetroArch records through FFmpeg: a Matroska file with the
// core's 320 x 200 picture, one video frame a frame run.
TEST_F(RetroArch, RecordsAVideo) {
  const std::filesystem::path video = folder_.path() / "run.mkv";
  const test_support::Finished run = retroarch(140, false, {"--record", video.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(std::filesystem::exists(video));
  const test_support::Finished probe = test_support::run_program(
      {FFPROBE_PROGRAM, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
       "stream=width,height,nb_read_frames", "-of", "csv=p=0", video.string()},
      folder_.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.out, "320,200,140\n");
}

}  // namespace
