// Input through the core, read by a program of the toolkit's (input_probe.cpp)
// as any program reads it: the keyboard's keys and the RetroPad at port 0x60
// and in the BIOS buffer, the pointer and buttons from the mouse driver; and
// states of a run with input, which must bring the input back at its frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/libretro/retro_frontend.h"
#include "tests/support/subprocess.h"

namespace {

using libretro_test::Frontend;
using test_support::ScratchFolder;

std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The pointer's value at the middle of pixel `pixel` of `count`.
int pointer_at(int pixel, int count) {
  return (2 * pixel + 1) * 0x10000 / (2 * count) - 0x8000;
}

class ProbeCore : public testing::Test {
 protected:
  void SetUp() override { setenv("INPUT_PROBE_LOG", log_.c_str(), 1); }
  void TearDown() override { unsetenv("INPUT_PROBE_LOG"); }

  // The probe's lines, without the ones every run starts with (the
  // keyboard's self-test byte, the mouse in the middle) and those of its
  // end, when the frontend unloads the core: Escape held down.
  [[nodiscard]] std::vector<std::string> log() const {
    std::vector<std::string> lines = lines_of(log_);
    std::erase_if(lines, [](const std::string& l) {
      return l == "0 port AA" || l == "0 mouse 160 100 0" || l.ends_with(" port 01") ||
             l.ends_with(" key 011B");
    });
    return lines;
  }

  ScratchFolder folder_;
  std::filesystem::path log_ = folder_.path() / "probe.log";
};

// Input given before retro_run R is what the probe reads in the frame it
// numbers R - 2 (its frame 0 ends at the first retro_run's poll).
TEST_F(ProbeCore, InputReachesThePortTheBiosAndTheMouseDriver) {
  const struct {
    const char* what;
    std::function<void(Frontend&)> give;
    std::vector<std::string> read;
  } cases[] = {
      {"a key down and up",
       [](Frontend& f) {
         f.key(RETROK_a, true);
         f.run(1);
         f.key(RETROK_a, false);
       },
       {"3 port 1E", "3 key 1E61", "4 port 9E"}},
      {"a grey key: 0xE0 first, the BIOS's extended key word",
       [](Frontend& f) { f.key(RETROK_UP, true); },
       {"3 port 48", "3 key 48E0"}},
      {"the keypad's Enter",
       [](Frontend& f) { f.key(RETROK_KP_ENTER, true); },
       {"3 port 1C", "3 key E00D"}},
      {"the RetroPad's A is Enter",
       [](Frontend& f) { f.pad(RETRO_DEVICE_ID_JOYPAD_A, true); },
       {"3 port 1C", "3 key 1C0D"}},
      {"the RetroPad's left is the left arrow, up again the break code",
       [](Frontend& f) {
         f.pad(RETRO_DEVICE_ID_JOYPAD_LEFT, true);
         f.run(1);
         f.pad(RETRO_DEVICE_ID_JOYPAD_LEFT, false);
       },
       {"3 port 4B", "3 key 4BE0", "4 port CB"}},
      {"the pointer over pixel (100, 50), then the left and right buttons",
       [](Frontend& f) {
         f.pointer(pointer_at(100, 320), pointer_at(50, 200));
         f.run(1);
         f.mouse_button(RETRO_DEVICE_ID_MOUSE_LEFT, true);
         f.run(1);
         f.mouse_button(RETRO_DEVICE_ID_MOUSE_RIGHT, true);
       },
       {"3 mouse 100 50 0", "4 mouse 100 50 1", "5 mouse 100 50 3"}},
      {"the pointer at the picture's far corner",
       [](Frontend& f) { f.pointer(0x7FFF, 0x7FFF); },
       {"3 mouse 319 199 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Frontend f(INPUT_PROBE_CORE, {});
      ASSERT_TRUE(f.ok()) << f.error();
      f.run(4);
      c.give(f);
      f.run(3);
    }
    EXPECT_EQ(log(), c.read);
  }
}

TEST_F(ProbeCore, RetroPadCanBeTurnedOff) {
  {
    Frontend f(INPUT_PROBE_CORE, {{"mode13_retropad", "disabled"}});
    ASSERT_TRUE(f.ok()) << f.error();
    f.run(2);
    f.pad(RETRO_DEVICE_ID_JOYPAD_A, true);
    f.pad(RETRO_DEVICE_ID_JOYPAD_START, true);
    f.run(2);
    f.key(RETROK_b, true);
    f.run(2);
  }
  EXPECT_EQ(log(), (std::vector<std::string>{"3 port 30", "3 key 3062"}));
}

// Input at frames 3..40; a state saved after frame N, the run taken on to M
// with other input, the state loaded: the frames from N + 1 on are those of
// the straight run, input and all.
TEST_F(ProbeCore, StatesBringTheRunsInputBack) {
  const auto give = [](Frontend& f, unsigned frame, bool other) {
    if (other) {
      f.key(RETROK_z, frame % 2 == 0);
      f.pointer(pointer_at(300, 320), pointer_at(static_cast<int>(frame % 200), 200));
      return;
    }
    if (frame % 7 == 3) {
      f.key(RETROK_a + frame % 26, true);
    }
    if (frame % 7 == 5) {
      f.key(RETROK_a + (frame - 2) % 26, false);
    }
    f.pointer(pointer_at(static_cast<int>(frame * 5), 320),
              pointer_at(static_cast<int>(frame), 200));
    f.mouse_button(RETRO_DEVICE_ID_MOUSE_LEFT, frame % 4 == 0);
  };
  constexpr unsigned last = 40;
  std::vector<std::uint32_t> straight;
  {
    Frontend f(INPUT_PROBE_CORE, {});
    ASSERT_TRUE(f.ok()) << f.error();
    for (unsigned frame = 1; frame <= last; ++frame) {
      give(f, frame, false);
      f.run(1);
    }
    straight = f.frame();
  }
  const struct {
    unsigned saved;
    unsigned loaded;
  } cases[] = {{12, 30}, {25, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE("saved after " + std::to_string(c.saved) + ", loaded after " +
                 std::to_string(c.loaded));
    Frontend f(INPUT_PROBE_CORE, {});
    ASSERT_TRUE(f.ok()) << f.error();
    for (unsigned frame = 1; frame <= c.saved; ++frame) {
      give(f, frame, false);
      f.run(1);
    }
    const std::vector<std::uint8_t> state = f.save();
    ASSERT_FALSE(state.empty());
    for (unsigned frame = c.saved + 1; frame <= c.loaded; ++frame) {
      give(f, frame, true);
      f.run(1);
    }
    ASSERT_TRUE(f.load(state));
    for (unsigned frame = c.saved + 1; frame <= last; ++frame) {
      give(f, frame, false);
      f.run(1);
    }
    EXPECT_EQ(f.frame(), straight);
  }
}

}  // namespace
