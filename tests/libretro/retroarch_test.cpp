// The core in RetroArch itself, under a virtual X server of the test's own:
// a run of N frames ends with RetroArch's own screenshot, whose pixels are
// the colours of the headless program's PNG after N frames; --record writes
// a video of the run. RetroArch gets a home, a configuration and a session
// bus of its own (dbus-run-session: without one Debian's RetroArch stops at
// start), so nothing of the user's is read or written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/libretro/png_pixels.h"
#include "tests/support/subprocess.h"
#include "tests/window/xvfb_server.h"

namespace {

using libretro_test::read_png;
using libretro_test::Rgb;
using test_support::ScratchFolder;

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

  // RetroArch with the core for `frames` frames, the `settings` lines in its
  // configuration beside those every test has, and `extra` arguments.
  test_support::Launch launch(unsigned frames, const std::vector<std::string>& settings,
                              const std::vector<std::string>& extra) {
    std::ofstream config(config_);
    for (const char* line :
         {"video_driver = \"gl\"", "audio_driver = \"null\"", "input_driver = \"x\"",
          "menu_driver = \"null\"", "video_vsync = \"false\"", "video_smooth = \"false\"",
          "video_font_enable = \"false\"", "video_shader_enable = \"false\"",
          "video_window_custom_size_enable = \"true\"", "video_window_width = \"960\"",
          "video_window_height = \"720\"", "config_save_on_exit = \"false\"",
          "gamemode_enable = \"false\"", "suspend_screensaver_enable = \"false\"",
          "global_core_options = \"true\""}) {
      config << line << "\n";
    }
    config << "core_options_path = \"" << options_.string() << "\"\n";
    for (const std::string& line : settings) {
      config << line << "\n";
    }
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
    return {.argv = argv,
            .folder = folder_.path(),
            .extra_env = {"HOME=" + folder_.path().string(), "DISPLAY=" + xvfb_.display(),
                          "XDG_CONFIG_HOME=" + (folder_.path() / "config").string()}};
  }

  test_support::Finished retroarch(unsigned frames, bool gpu_screenshot,
                                   const std::vector<std::string>& extra) {
    return test_support::run_program(launch(
        frames,
        {std::string("video_gpu_screenshot = \"") + (gpu_screenshot ? "true" : "false") + "\""},
        extra));
  }

  // xdotool against the test's own X server.
  test_support::Finished xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {XDOTOOL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_program(argv, folder_.path(), {"DISPLAY=" + xvfb_.display()});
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

// Rewind: RetroArch keeps a state a frame and, while its rewind key is
// held, loads them back one after another. The core says each load in its
// log (at the debug level); the frames go back one at a time, each a run of
// the program from boot replayed to that frame. RetroArch runs at the core's
// 70 frames a second here (its frame pacing for variable refresh displays),
// so that the key comes while it runs.
TEST_F(RetroArch, RewindsFrameByFrame) {
  test_support::Started run(
      launch(6 * 70,
             {"rewind_enable = \"true\"", "rewind_granularity = \"1\"", "input_rewind = \"r\"",
              "vrr_runloop_enable = \"true\"", "libretro_log_level = \"0\"",
              // Where RetroArch learns that the core's states are exact, which
              // rewinding needs: its information file, beside the core.
              std::string("libretro_directory = \"") + MODE13_CORE_DIR + "\"",
              std::string("libretro_info_path = \"") + MODE13_CORE_INFO_DIR + "\""},
             {"--verbose"}));
  const test_support::Finished found =
      xdotool({"search", "--sync", "--name", "RetroArch", "windowfocus", "--sync"});
  ASSERT_EQ(found.status, 0) << found.err;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(xdotool({"keydown", "r"}).status, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_EQ(xdotool({"keyup", "r"}).status, 0);
  const test_support::Finished ended = run.wait();
  ASSERT_EQ(ended.status, 0) << ended.err;
  std::vector<unsigned long> loaded;
  std::istringstream log(ended.out + ended.err);
  const std::string said = "mode13: state loaded at frame ";
  for (std::string line; std::getline(log, line);) {
    const std::size_t at = line.find(said);
    if (at != std::string::npos) {
      loaded.push_back(std::stoul(line.substr(at + said.size())));
    }
  }
  ASSERT_GE(loaded.size(), 5U) << ended.err;
  for (std::size_t i = 1; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i], loaded[i - 1] - 1) << "load " << i;
  }
}

}  // namespace
