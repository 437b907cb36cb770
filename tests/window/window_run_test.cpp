// mode13 in a real window on a virtual X server, run as a user runs it:
// what it shows, and how it ends.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/palette_widening.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"

namespace window_test {

namespace {

constexpr std::size_t screen_bytes = 64000;
constexpr std::size_t dump_bytes = screen_bytes + 768;
constexpr std::size_t width = 320;
constexpr std::size_t height = 200;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dump's screen through its DAC, each pixel `scale` wide; `scale` high,
// or with `aspect` the 200 rows spread evenly over 240 x `scale`, each row of
// the image showing the row of the picture its top edge falls in.
Image scaled_picture(const std::vector<std::uint8_t>& dump, int scale, bool aspect = false) {
  const int rows = (aspect ? 240 : static_cast<int>(height)) * scale;
  Image image{static_cast<int>(width) * scale, rows, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto offset = static_cast<std::size_t>(y * static_cast<int>(height) / rows) * width +
                          static_cast<std::size_t>(x / scale);
      const std::size_t colour = dump[offset];
      const std::size_t entry = screen_bytes + 3 * colour;
      image.rgb.push_back(std::uint32_t{host::widen_level(dump[entry])} << 16 |
                          std::uint32_t{host::widen_level(dump[entry + 1])} << 8 |
                          host::widen_level(dump[entry + 2]));
    }
  }
  return image;
}

void save_ppm(const Image& image, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const std::uint32_t pixel : image.rgb) {
    out.put(static_cast<char>(pixel >> 16)).put(static_cast<char>(pixel >> 8));
    out.put(static_cast<char>(pixel));
  }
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

// Lines that hold something (a sanitizer's report is not a line of ours).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class WindowRun : public WindowTest {
 protected:
  // Runs `run` in a window of `scale` (4:3 with `aspect`) and compares its
  // last frame with `expected`.
  void show_and_compare(const std::vector<std::string>& run, int scale, bool aspect,
                        const Image& expected);
};

// The window after 100 frames of a fixed run shows what the headless run's
// dump holds, pixel for pixel: at scale 2, and with --aspect in the 4:3
// shape at scales 2 and 1 (where 200 rows spread over 240 repeat every fifth).
// The run holds its last frame on screen when asked to
// (MODE13_HOLD_LAST_FRAME) and says so on stderr, so the capture waits for
// that line rather than for a time.
TEST_F(WindowRun, PictureAfterNFramesEqualsTheHeadlessRun) {
  const std::vector<std::string> run{"--ticks", "12345", "--frames", "100"};
  std::vector<std::string> headless = run;
  headless.insert(headless.end(), {"--headless", "--dump", "headless.dump"});
  ASSERT_EQ(run_to_end(mode13(headless), window_timeout), 0);
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  ASSERT_EQ(dump.size(), dump_bytes);
  const struct {
    int scale;
    bool aspect;
  } cases[] = {{2, false}, {2, true}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.aspect ? " --aspect" : ""));
    show_and_compare(run, c.scale, c.aspect, scaled_picture(dump, c.scale, c.aspect));
  }
}

void WindowRun::show_and_compare(const std::vector<std::string>& run, int scale, bool aspect,
                                 const Image& expected) {
  std::vector<std::string> window = run;
  window.insert(window.end(), {"--scale", std::to_string(scale)});
  if (aspect) {
    window.emplace_back("--aspect");
  }
  Launch launch = mode13(window);
  launch.set_env.emplace_back("MODE13_HOLD_LAST_FRAME", "1");
  ChildProcess child(launch);
  ASSERT_TRUE(child.wait_for_line("holding the last frame", window_timeout))
      << child.error_output();
  XDisplay x(xvfb_.display());
  ASSERT_TRUE(x.ok());
  const auto id = x.wait_for_window(child.pid(), window_timeout);
  ASSERT_TRUE(id);
  // The server may take the last present a moment after the line is out.
  std::optional<Image> shown;
  for (int attempt = 0; attempt < 50; ++attempt) {
    shown = x.capture(*id);
    if (shown && differences(*shown, expected) == 0) {
      break;
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, expected.width);
  EXPECT_EQ(shown->height, expected.height);
  const std::size_t differing = differences(*shown, expected);
  if (differing != 0) {
    save_ppm(*shown, scratch_ / "window.ppm");
    save_ppm(expected, scratch_ / "expected.ppm");
  }
  EXPECT_EQ(differing, 0U) << "see window.ppm and expected.ppm in " << scratch_;
  EXPECT_TRUE(x.close(*id));
  EXPECT_EQ(child.wait(window_timeout), 0) << child.error_output();
}

// Fullscreen from the start on a server without a window manager: the
// window covers the screen from its corner, and the picture is in its
// middle at the largest whole scale (4: 1280 x 800 of 1280 x 1024), black
// above and below.
TEST_F(WindowRun, FullscreenAtStartShowsTheWholePictureCentred) {
  ASSERT_EQ(run_to_end(mode13({"--headless", "--ticks", "12345", "--frames", "100", "--dump",
                               "headless.dump"}),
                       window_timeout),
            0);
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "headless.dump");
  ASSERT_EQ(dump.size(), dump_bytes);
  const Image picture = scaled_picture(dump, 4);
  Image expected{XvfbServer::screen_width, XvfbServer::screen_height, {}};
  expected.rgb.assign(
      static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.height), 0);
  const int top = (expected.height - picture.height) / 2;
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                expected.rgb.begin() + static_cast<std::ptrdiff_t>(y + top) * expected.width);
  }

  Launch launch = mode13({"--ticks", "12345", "--frames", "100", "--fullscreen"});
  launch.set_env.emplace_back("MODE13_HOLD_LAST_FRAME", "1");
  ChildProcess child(launch);
  ASSERT_TRUE(child.wait_for_line("holding the last frame", window_timeout))
      << child.error_output();
  XDisplay x(xvfb_.display());
  ASSERT_TRUE(x.ok());
  const auto id = x.wait_for_window(child.pid(), window_timeout);
  ASSERT_TRUE(id);
  std::optional<Image> shown;
  std::optional<Geometry> at;
  for (int attempt = 0; attempt < 50; ++attempt) {
    shown = x.capture(*id);
    at = x.geometry(*id);
    if (shown && differences(*shown, expected) == 0) {
      break;
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(shown);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, 0);
  EXPECT_EQ(at->y, 0);
  const std::size_t differing = differences(*shown, expected);
  if (differing != 0) {
    save_ppm(*shown, scratch_ / "window.ppm");
    save_ppm(expected, scratch_ / "expected.ppm");
  }
  EXPECT_EQ(differing, 0U) << "see window.ppm and expected.ppm in " << scratch_;
  EXPECT_TRUE(x.close(*id));
  EXPECT_EQ(child.wait(window_timeout), 0) << child.error_output();
}

#ifdef FADE_PROGRAM
// The machine's time is the same in the window as headless, for a program
// that waits for the display too: examples/fade waits for the retrace right
// after each look at the keyboard. 140 frames are 2 s of machine time
// either way, so the recordings (their delays) and the dumps are the same
// bytes.
TEST_F(WindowRun, AProgramThatWaitsForTheDisplayRecordsTheSameFilesAsHeadless) {
  const std::vector<std::string> run{"--ticks", "5", "--frames", "140", "--every-frame"};
  std::vector<std::string> headless = run;
  headless.insert(headless.end(), {"--headless", "--record", "h.gif", "--dump", "h.bin"});
  std::vector<std::string> window = run;
  window.insert(window.end(), {"--scale", "1", "--record", "w.gif", "--dump", "w.bin"});
  for (const auto& args : {headless, window}) {
    Launch launch = mode13(args);
    launch.program = FADE_PROGRAM;
    std::string error;
    ASSERT_EQ(run_to_end(launch, window_timeout, &error), 0) << error;
  }
  const std::vector<std::uint8_t> gif = read_file(scratch_ / "h.gif");
  ASSERT_GT(gif.size(), 0U);
  EXPECT_TRUE(gif == read_file(scratch_ / "w.gif"));
  const std::vector<std::uint8_t> dump = read_file(scratch_ / "h.bin");
  ASSERT_EQ(dump.size(), dump_bytes);
  EXPECT_TRUE(dump == read_file(scratch_ / "w.bin"));
}
#endif

// However the run is ended (Escape held down on the keyboard, the window
// closed, Ctrl+C), it ends as the demonstration ends itself: status 0, its
// files finished, and on stderr only the two lines every window run starts
// with (the window's keys, and the run's tick count with how to repeat it).
// The first row runs it as a newcomer does: no options at all.
TEST_F(WindowRun, EachWayOfEndingItGivesStatusZeroAndItsFiles) {
  enum class End : std::uint8_t { escape, close, interrupt };
  const struct {
    End end;
    const char* name;
    bool dump;  // --dump given
  } cases[] = {{End::escape, "Escape, no options", false},
               {End::escape, "Escape", true},
               {End::close, "close", true},
               {End::interrupt, "SIGINT", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path dump = scratch_ / "end.dump";
    std::filesystem::remove(dump);
    ChildProcess child(mode13(c.dump ? std::vector<std::string>{"--dump", dump.string()}
                                     : std::vector<std::string>{}));
    XDisplay x(xvfb_.display());
    ASSERT_TRUE(x.ok());
    const auto id = x.wait_for_window(child.pid(), window_timeout);
    ASSERT_TRUE(id) << child.error_output();
    switch (c.end) {
      case End::escape:
        x.focus(*id);
        ASSERT_TRUE(xdotool({"keydown", "Escape"}));
        break;
      case End::close: ASSERT_TRUE(x.close(*id)); break;
      case End::interrupt: ASSERT_EQ(kill(child.pid(), SIGINT), 0); break;
    }
    const std::optional<int> status = child.wait(window_timeout);
    if (c.end == End::escape) {
      xdotool({"keyup", "Escape"});
    }
    EXPECT_EQ(status, 0) << child.error_output();
    const std::vector<std::string> lines = lines_of(child.error_output());
    ASSERT_EQ(lines.size(), 2U) << child.error_output();
    for (const char* key : {"F12", "F9", "F5", "F4", "F11", "Esc"}) {
      EXPECT_NE(lines[0].find(key), std::string::npos) << key << " in " << lines[0];
    }
    EXPECT_EQ(lines[1].rfind("mode13: ticks ", 0), 0U) << lines[1];
    EXPECT_NE(lines[1].find("--ticks "), std::string::npos) << lines[1];
    if (c.dump) {
      EXPECT_EQ(read_file(dump).size(), dump_bytes);
    }
  }
}

// A window destroyed by another program ends the run as a close does:
// status 0 and its files, not a process running on with no window.
TEST_F(WindowRun, AWindowDestroyedFromOutsideEndsTheRunAsACloseDoes) {
  const std::filesystem::path dump = scratch_ / "destroyed.dump";
  ChildProcess child(mode13({"--scale", "2", "--dump", dump.string()}));
  XDisplay x(xvfb_.display());
  ASSERT_TRUE(x.ok());
  const auto id = x.wait_for_window(child.pid(), window_timeout);
  ASSERT_TRUE(id) << child.error_output();
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_TRUE(x.destroy(*id));
  EXPECT_EQ(child.wait(window_timeout), 0) << child.error_output();
  EXPECT_EQ(read_file(dump).size(), dump_bytes);
}

// SIGTERM and SIGHUP too are a close: Escape, the files finished, status 0.
TEST_F(WindowRun, StopSignalsEndItLikeACloseAndFinishTheFiles) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path gif = scratch_ / "signalled.gif";
    std::filesystem::remove(gif);
    ChildProcess child(mode13({"--scale", "2", "--record", gif.string()}));
    XDisplay x(xvfb_.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.wait_for_window(child.pid(), window_timeout)) << child.error_output();
    ASSERT_EQ(kill(child.pid(), signal), 0);
    EXPECT_EQ(child.wait(window_timeout), 0) << child.error_output();
    const std::vector<std::uint8_t> bytes = read_file(gif);
    ASSERT_GT(bytes.size(), 6U);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes.back(), 0x3B);  // the trailer: a finished file
  }
}

// A --record that cannot be written ends the run at once, as headless.
TEST_F(WindowRun, RecordingThatCannotBeWrittenEndsItWithStatusOne) {
  ChildProcess child(mode13({"--scale", "2", "--record", "/dev/full"}));
  EXPECT_EQ(child.wait(window_timeout), 1) << child.error_output();
  // After the two lines every window run starts with (its keys, its ticks).
  const std::vector<std::string> lines = lines_of(child.error_output());
  ASSERT_EQ(lines.size(), 3U) << child.error_output();
  EXPECT_EQ(lines[2], "mode13: cannot write /dev/full: No space left on device");
}

// With nowhere to show a window (no DISPLAY), one line that says so and
// points at --headless, status 1, and no window on any driver of SDL's own.
TEST(WindowWithoutDisplay, SaysSoInOneLineWithStatusOne) {
  const Launch launch{.program = MODE13_BINARY,
                      .args = {},
                      .set_env = {},
                      .unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                      .directory = {}};
  std::string error_output;
  EXPECT_EQ(run_to_end(launch, window_timeout, &error_output), 1);
  const std::vector<std::string> lines = lines_of(error_output);
  ASSERT_EQ(lines.size(), 1U) << error_output;
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
}

}  // namespace

}  // namespace window_test
