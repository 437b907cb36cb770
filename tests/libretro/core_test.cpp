// The demonstration's core in a frontend of our own: what it tells the
// frontend, its pictures against the headless program's dumps (whose sums
// are those of an independent implementation's runs), and its states.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/libretro/headless_dumps.h"
#include "tests/libretro/retro_frontend.h"
#include "tests/support/sha256.h"

namespace {

using libretro_test::Frontend;
using libretro_test::headless_dump;
using libretro_test::pixels_unlike;

constexpr std::size_t pixels = 320 * 200;

Frontend::Options ticks_option(std::uint32_t ticks) {
  return {{"mode13_ticks", std::to_string(ticks)}};
}

TEST(Core, TellsTheFrontendWhatItIs) {
  Frontend f(MODE13_CORE, {});
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(f.api_version(), 1U);
  EXPECT_STREQ(f.system_info().library_name, "mode13");
  EXPECT_STREQ(f.system_info().library_version, MODE13_PROJECT_VERSION);
  EXPECT_TRUE(f.supports_no_game());
  EXPECT_EQ(f.av_info().geometry.base_width, 320U);
  EXPECT_EQ(f.av_info().geometry.base_height, 200U);
  EXPECT_FLOAT_EQ(f.av_info().geometry.aspect_ratio, 4.0F / 3.0F);
  EXPECT_DOUBLE_EQ(f.av_info().timing.fps, 70.0);
  ASSERT_TRUE(f.pixel_format().has_value());
  EXPECT_EQ(*f.pixel_format(), RETRO_PIXEL_FORMAT_XRGB8888);
  EXPECT_TRUE(f.has_keyboard());
  EXPECT_TRUE(f.declared_options().contains("mode13_ticks"));
  EXPECT_TRUE(f.declared_options().contains("mode13_retropad"));
  // Every frame one picture, and its share of sound (silence): 44100 / 70.
  f.run(3);
  EXPECT_EQ(f.frames_shown(), 3U);
  EXPECT_EQ(f.audio_frames(), 3U * 630U);
  EXPECT_EQ(f.frame().size(), pixels);
}

TEST(Core, PicturesAreTheHeadlessRunsOfTheSameTicks) {
  const struct {
    std::uint32_t ticks;
    unsigned frames;
    const char* sha256;  // of the dump `mode13 --headless` writes, and of the reference run
  } runs[] = {
      {12345, 1, "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c"},
      {12345, 100, "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83"},
      {0, 1000, "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE("ticks " + std::to_string(r.ticks) + " frames " + std::to_string(r.frames));
    const std::vector<std::uint8_t> dump = headless_dump(r.ticks, r.frames);
    ASSERT_EQ(test_support::sha256_hex(dump), r.sha256);
    Frontend f(MODE13_CORE, ticks_option(r.ticks));
    ASSERT_TRUE(f.ok()) << f.error();
    f.run(r.frames);
    ASSERT_EQ(f.frame().size(), pixels);
    EXPECT_EQ(pixels_unlike(f.frame(), dump), 0U);
  }
}

// Without the option the tick count is the ticks since midnight, said in a
// message; the pictures are that tick count's.
TEST(Core, DefaultTicksAreSaidAndUsed) {
  Frontend f(MODE13_CORE, {});
  ASSERT_TRUE(f.ok()) << f.error();
  f.run(2);
  ASSERT_EQ(f.messages().size(), 1U);
  const std::string& message = f.messages()[0];
  const std::string lead = "mode13: tick count ";
  ASSERT_EQ(message.rfind(lead, 0), 0U) << message;
  const unsigned long ticks = std::stoul(message.substr(lead.size()));
  EXPECT_LE(ticks, 0x1800B0UL);  // a day's ticks
  const std::vector<std::uint8_t> dump = headless_dump(static_cast<std::uint32_t>(ticks), 2);
  EXPECT_EQ(pixels_unlike(f.frame(), dump), 0U);
}

std::vector<std::uint32_t> straight_run(std::uint32_t ticks, unsigned frames) {
  Frontend f(MODE13_CORE, ticks_option(ticks));
  EXPECT_TRUE(f.ok()) << f.error();
  f.run(frames);
  return f.frame();
}

// A state saved after frame N and loaded after frame M (later, earlier, or
// the same) gives frame N + 1 of a straight run, and the frames after it.
TEST(Core, StatesGiveTheStraightRunsFrames) {
  const std::uint32_t ticks = 777;
  const struct {
    unsigned saved;
    unsigned loaded;
  } cases[] = {{30, 90}, {90, 30}, {50, 50}, {0, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE("saved after " + std::to_string(c.saved) + ", loaded after " +
                 std::to_string(c.loaded));
    const std::vector<std::uint32_t> next = straight_run(ticks, c.saved + 1);
    const std::vector<std::uint32_t> tenth = straight_run(ticks, c.saved + 10);
    Frontend f(MODE13_CORE, ticks_option(ticks));
    ASSERT_TRUE(f.ok()) << f.error();
    f.run(c.saved);
    const std::vector<std::uint8_t> state = f.save();
    ASSERT_EQ(state.size(), f.state_size());
    f.run(c.loaded - std::min(c.loaded, c.saved));
    if (c.loaded < c.saved) {
      f.reset();
      f.run(c.loaded);
    }
    ASSERT_TRUE(f.load(state));
    f.run(1);
    EXPECT_EQ(f.frame(), next);
    f.run(9);
    EXPECT_EQ(f.frame(), tenth);
  }
}

TEST(Core, RefusesStatesThatAreNotItsOwn) {
  const std::vector<std::uint32_t> sixth = straight_run(5, 6);
  Frontend f(MODE13_CORE, ticks_option(5));
  ASSERT_TRUE(f.ok()) << f.error();
  f.run(5);
  std::vector<std::uint8_t> state = f.save();
  ASSERT_FALSE(state.empty());
  const std::vector<std::uint32_t> before = f.frame();
  const std::vector<std::uint8_t> wrong_size(state.begin(), state.begin() + 100);
  std::vector<std::uint8_t> other_program = state;
  other_program[12] ^= 1;  // the program's hash
  std::vector<std::uint8_t> not_a_state(state.size(), 0);
  for (const std::vector<std::uint8_t>& bytes : {wrong_size, other_program, not_a_state}) {
    EXPECT_FALSE(f.load(bytes));
  }
  // The run goes on as if nothing had been offered.
  f.run(1);
  EXPECT_EQ(f.frame(), sixth);
  EXPECT_NE(f.frame(), before);
}

// Reset boots the machine again: the run starts over with the same ticks.
TEST(Core, ResetStartsTheRunAgain) {
  const std::vector<std::uint32_t> third = straight_run(4242, 3);
  Frontend f(MODE13_CORE, ticks_option(4242));
  ASSERT_TRUE(f.ok()) << f.error();
  f.run(40);
  f.reset();
  f.run(3);
  EXPECT_EQ(f.frame(), third);
}

// Start on the RetroPad is Escape: the demonstration ends, and the core asks
// the frontend to end the run.
TEST(Core, StartEndsTheDemonstration) {
  Frontend f(MODE13_CORE, ticks_option(1));
  ASSERT_TRUE(f.ok()) << f.error();
  f.run(5);
  EXPECT_FALSE(f.shutdown_asked());
  const std::vector<std::uint32_t> last = f.frame();
  f.pad(RETRO_DEVICE_ID_JOYPAD_START, true);
  f.run(1);
  EXPECT_TRUE(f.shutdown_asked());
  // The demonstration saw Escape after frame 5: its last picture stays.
  EXPECT_EQ(f.frame(), last);
  f.run(2);
  EXPECT_EQ(f.frame(), last);
}

}  // namespace
