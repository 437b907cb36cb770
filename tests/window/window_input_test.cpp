// Keys and the mouse from the X server through SDL and the window front end
// into the machine of this process: what the program reads at port 0x60,
// what its keyboard BIOS buffers, and where the mouse driver sees the mouse.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "host/desktop/window/window_host.h"
#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "tests/window/child_process.h"
#include "tests/window/window_fixture.h"
#include "tests/window/x_display.h"
#include "tests/window/xvfb_server.h"

namespace window_test {

namespace {

constexpr int scale = 2;

class WindowInput : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    machine_.emplace(pc::BootConfig{.clock = pc::ClockMode::real_time});
    ASSERT_EQ(setenv("DISPLAY", xvfb_.display().c_str(), 1), 0);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::filesystem::current_path(scratch_);  // where F12 writes
    host::Options options;
    options.fps.reset();  // unpaced: the test waits for events, not frames
    options.scale = scale;
    auto opened = host::open_window(options, {}, nullptr);
    ASSERT_TRUE(opened) << opened.error();
    host_ = opened.take();
    machine_->attach(host_.get());
    x_ = std::make_unique<XDisplay>(xvfb_.display());
    ASSERT_TRUE(x_->ok());
    const auto id = x_->wait_for_window(getpid(), window_timeout);
    ASSERT_TRUE(id);
    window_ = *id;
    x_->focus(window_);
  }

  void TearDown() override {
    if (machine_) {
      machine_->attach(nullptr);
    }
    host_.reset();
  }

  // Polls the keyboard as the program does, until `done` or the time is up.
  bool poll_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + window_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      last_byte_ = pc::in8(pc::keyboard_data);
      if (done()) {
        return true;
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
  }

  bool port_reads(std::uint8_t byte) {
    return poll_until([this, byte] { return last_byte_ == byte; });
  }

  std::optional<test_support::FreshMachine> machine_;
  std::unique_ptr<pc::Host> host_;
  std::unique_ptr<XDisplay> x_;
  XDisplay::WindowId window_ = 0;
  std::uint8_t last_byte_ = 0;
};

struct KeyCase {
  const char* key;  // xdotool's name
  std::uint8_t make;
  std::optional<std::uint16_t> key_word;  // what the extended BIOS read gives
};

// One key of each kind, down then up: the port holds its make code, then its
// break code; the BIOS buffers its key word (grey keys marked by 0xE0, which
// only their 0xE0 prefix can have told it).
TEST_F(WindowInput, KeysReachPort0x60GoingDownAndComingUp) {
  const KeyCase cases[] = {
      {"a", 0x1E, 0x1E61},        {"Escape", 0x01, 0x011B}, {"Return", 0x1C, 0x1C0D},
      {"KP_Enter", 0x1C, 0xE00D}, {"Up", 0x48, 0x48E0},     {"Control_R", 0x1D, {}},
      {"F1", 0x3B, 0x3B00},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(xdotool({"keydown", c.key}));
    EXPECT_TRUE(port_reads(c.make));
    ASSERT_TRUE(xdotool({"keyup", c.key}));
    EXPECT_TRUE(port_reads(static_cast<std::uint8_t>(c.make | 0x80)));
    EXPECT_EQ(machine_->bios_keyboard().pop(), c.key_word);
    EXPECT_EQ(machine_->bios_keyboard().count(), 0U);
  }
}

// F12 belongs to the window: it writes a screenshot and the PC never hears
// of it, so the next key the PC sees is the one after it.
TEST_F(WindowInput, F12TakesAScreenshotAndDoesNotReachThePc) {
  ASSERT_TRUE(xdotool({"key", "F12"}));
  ASSERT_TRUE(xdotool({"keydown", "b"}));
  EXPECT_TRUE(port_reads(0x30));
  ASSERT_TRUE(xdotool({"keyup", "b"}));
  EXPECT_TRUE(port_reads(0xB0));
  EXPECT_EQ(machine_->bios_keyboard().pop(), std::optional<std::uint16_t>{0x3062});
  EXPECT_EQ(machine_->bios_keyboard().count(), 0U);
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "mode13-0000.png"));
}

// The window's own keys belong to it: each does its work, and the PC never
// hears of it, so the next key the PC sees is the one after it.
TEST_F(WindowInput, TheWindowsOwnKeysDoTheirWorkAndDoNotReachThePc) {
  const auto geometry_is = [this](int width, int height) {
    return [this, width, height] {
      const auto at = x_->geometry(window_);
      return at && at->width == width && at->height == height;
    };
  };
  const auto file_is_there = [this](const char* name) {
    return [this, name] { return std::filesystem::exists(scratch_ / name); };
  };
  const int full_width = XvfbServer::screen_width;
  const int full_height = XvfbServer::screen_height;
  const struct {
    const char* key;  // xdotool's name
    std::function<bool()> done;
  } cases[] = {
      {"F12", file_is_there("mode13-0000.png")},
      {"F9", [] { return true; }},  // a recording starts, under a temporary name
      {"F9", file_is_there("mode13-0000.gif")},
      {"F11", geometry_is(full_width, full_height)},
      {"F11", geometry_is(320 * scale, 200 * scale)},
      {"alt+Return", geometry_is(full_width, full_height)},
      {"alt+Return", geometry_is(320 * scale, 200 * scale)},
      {"alt+KP_Enter", geometry_is(full_width, full_height)},
      {"alt+KP_Enter", geometry_is(320 * scale, 200 * scale)},
      {"F8", geometry_is(320 * scale, 240 * scale)},
      {"F8", geometry_is(320 * scale, 200 * scale)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(xdotool({"key", c.key}));
    EXPECT_TRUE(poll_until(c.done));
    ASSERT_TRUE(xdotool({"keydown", "b"}));
    EXPECT_TRUE(port_reads(0x30));
    ASSERT_TRUE(xdotool({"keyup", "b"}));
    EXPECT_TRUE(port_reads(0xB0));
    EXPECT_EQ(machine_->bios_keyboard().pop(), std::optional<std::uint16_t>{0x3062});
    EXPECT_EQ(machine_->bios_keyboard().count(), 0U);
  }
}

// The window shows black while the PC shows no picture of mode 0x13: in
// text mode (recorded, not drawn), and while the attribute controller
// blanks the display (its palette-address-source bit clear).
TEST_F(WindowInput, BlackInTextModeAndWhileTheDisplayIsBlanked) {
  const std::uint32_t blue = 0x0000AA;  // default entry 1: levels 0, 0, 42
  const auto shows_only = [this](std::uint32_t rgb) {
    return poll_until([this, rgb] {
      const auto shown = x_->capture(window_);
      return shown && !shown->rgb.empty() &&
             std::all_of(shown->rgb.begin(), shown->rgb.end(),
                         [rgb](std::uint32_t pixel) { return pixel == rgb; });
    });
  };
  const auto set_mode = [](std::uint16_t ax) { pc::interrupt(pc::Vector::video_bios, {.ax = ax}); };
  set_mode(0x0013);
  std::fill(machine_->video_memory().begin(), machine_->video_memory().end(), std::uint8_t{1});
  EXPECT_TRUE(shows_only(blue)) << "mode 0x13, all colour 1";

  pc::in8(pc::input_status);                  // the attribute flip-flop to its index state
  pc::out8(pc::attribute_index_value, 0x00);  // palette-address-source clear
  EXPECT_TRUE(shows_only(0x000000)) << "blanked";
  pc::in8(pc::input_status);
  pc::out8(pc::attribute_index_value, pc::palette_address_source);
  EXPECT_TRUE(shows_only(blue)) << "shown again";

  set_mode(0x0083);  // text mode, video memory kept
  EXPECT_TRUE(shows_only(0x000000)) << "text mode";
  set_mode(0x0093);  // mode 0x13 again, video memory kept
  EXPECT_TRUE(shows_only(blue)) << "mode 0x13 again";
}

// A program that waits in int 0x16 gets the key typed while it waits.
TEST_F(WindowInput, AWaitForAKeyEndsWithTheKeyTyped) {
  const Launch typing{.program = XDOTOOL_PROGRAM,
                      .args = {"sleep", "0.2", "key", "x"},
                      .set_env = {{"DISPLAY", xvfb_.display()}},
                      .unset_env = {},
                      .directory = {}};
  ChildProcess typist(typing);
  ASSERT_TRUE(typist.started());
  const pc::Registers out = pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000});
  EXPECT_EQ(out.ax, 0x2D78);
  EXPECT_EQ(typist.wait(window_timeout), 0);
}

// Closing the window while a program waits for a key answers it with Escape.
TEST_F(WindowInput, ClosingTheWindowAnswersAWaitForAKeyWithEscape) {
  ASSERT_TRUE(x_->close(window_));
  const pc::Registers out = pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000});
  EXPECT_EQ(out.ax, 0x011B);
  EXPECT_EQ(pc::in8(pc::keyboard_data), 0x01);  // and Escape stays down
}

// A point of the window is a pixel of the picture, in the driver's 640 x 200
// coordinates; a click counts as one press and one release there.
TEST_F(WindowInput, TheMouseReachesTheDriverInItsCoordinates) {
  const std::string window = std::to_string(window_);
  ASSERT_TRUE(xdotool({"mousemove", "--window", window, std::to_string(100 * scale + 1),
                       std::to_string(50 * scale + 1)}));
  const auto& mouse = machine_->mouse().state();
  EXPECT_TRUE(poll_until([&mouse] { return mouse.x == 200 && mouse.y == 50; }))
      << mouse.x << "," << mouse.y;
  ASSERT_TRUE(xdotool(
      {"mousemove", "--window", window, std::to_string(319 * scale), std::to_string(199 * scale)}));
  EXPECT_TRUE(poll_until([&mouse] { return mouse.x == 638 && mouse.y == 199; }))
      << mouse.x << "," << mouse.y;
  ASSERT_TRUE(xdotool({"click", "3"}));
  EXPECT_TRUE(poll_until([&mouse] { return mouse.releases[1].count == 1; }));
  EXPECT_EQ(mouse.presses[1].count, 1);
  EXPECT_EQ(mouse.presses[1].x, 638);
  EXPECT_EQ(mouse.presses[1].y, 199);
  EXPECT_EQ(mouse.buttons, 0);
}

}  // namespace

}  // namespace window_test
