// The demonstration's states go on from the point they hold: a state saved
// after frame N and loaded, into a fresh core or the same one after other
// frames and input, gives the straight run's frames after N at once; one
// whose seal is not this process's replays its input from boot to the same
// frames; a damaged one is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "libretro/run_state.h"
#include "tests/libretro/headless_dumps.h"
#include "tests/libretro/retro_frontend.h"

namespace {

using libretro_test::Frontend;
using libretro_test::headless_dump;
using libretro_test::pixels_unlike;

constexpr std::uint32_t ticks = 777;
constexpr unsigned after = 10;  // frames compared after each load

Frontend::Options ticks_option(std::uint32_t t) {
  return {{"mode13_ticks", std::to_string(t)}};
}

bool log_says(const Frontend& f, const std::string& line) {
  return std::find(f.log().begin(), f.log().end(), line) != f.log().end();
}

std::string gone_on(std::uint64_t frame) {
  return "mode13: state loaded at frame " + std::to_string(frame) + " (gone on from its point)\n";
}

std::string replayed(std::uint64_t frame) {
  return "mode13: state loaded at frame " + std::to_string(frame) +
         " (its input replayed from boot)\n";
}

// Frame 1; the last frame the program's thread draws alone before its
// helpers start, and the first after; further on; past two kept points'
// spacing of the desktop.
const std::vector<unsigned> saved_after = {1, 15, 16, 17, 41, 2049};

TEST(CorePoint, AStateGoesOnFromItsFrameInAFreshCore) {
  // The straight run's frames after each N.
  std::map<unsigned, std::vector<std::uint32_t>> straight;
  {
    Frontend f(MODE13_CORE, ticks_option(ticks));
    ASSERT_TRUE(f.ok()) << f.error();
    for (unsigned frame = 1; frame <= saved_after.back() + after; ++frame) {
      f.run(1);
      straight[frame] = f.frame();
    }
  }
  for (const unsigned n : saved_after) {
    SCOPED_TRACE("saved after frame " + std::to_string(n));
    std::vector<std::uint8_t> state;
    {
      Frontend f(MODE13_CORE, ticks_option(ticks));
      ASSERT_TRUE(f.ok()) << f.error();
      f.run(n);
      state = f.save();
      ASSERT_EQ(state.size(), f.state_size());
    }
    // Another run in the fresh core, which the state's run replaces.
    Frontend g(MODE13_CORE, ticks_option(5));
    ASSERT_TRUE(g.ok()) << g.error();
    g.run(3);
    ASSERT_TRUE(g.load(state));
    EXPECT_TRUE(log_says(g, gone_on(n)));
    for (unsigned k = 1; k <= after; ++k) {
      g.run(1);
      ASSERT_EQ(g.frame(), straight[n + k]) << "frame " << n + k;
    }
    // Screen and DAC against the headless program's (the reference runs'
    // code) at the last of them.
    EXPECT_EQ(pixels_unlike(g.frame(), headless_dump(ticks, n + after)), 0U);
  }
}

// Keys and the mouse before the save; the run taken on with other input,
// or back to an earlier frame, then the state loaded: the frames after are
// the straight run's with the same input, its input log is the straight
// run's, and Start ends both at the same frame.
TEST(CorePoint, LoadsAreExactAfterInput) {
  const unsigned n = 60;
  // The pointer and the button held at a frame.
  const auto hold = [](Frontend& f, unsigned frame) {
    f.pointer(static_cast<int>(frame) * 300 - 9000, 4000 - static_cast<int>(frame) * 100);
    f.mouse_button(RETRO_DEVICE_ID_MOUSE_LEFT, frame % 11 < 4);
  };
  const auto play = [&hold](Frontend& f, unsigned from, unsigned to) {
    for (unsigned frame = from; frame <= to; ++frame) {
      f.key(RETROK_a, frame % 7 == 3);
      hold(f, frame);
      f.run(1);
    }
  };
  std::vector<std::uint8_t> state;
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<std::uint8_t> later;
  std::vector<std::uint32_t> last;
  {
    Frontend straight(MODE13_CORE, ticks_option(ticks));
    ASSERT_TRUE(straight.ok()) << straight.error();
    play(straight, 1, n);
    state = straight.save();
    ASSERT_FALSE(state.empty());
    for (unsigned k = 0; k < after; ++k) {
      straight.run(1);
      frames.push_back(straight.frame());
    }
    later = straight.save();
    straight.pad(RETRO_DEVICE_ID_JOYPAD_START, true);
    straight.run(1);
    ASSERT_TRUE(straight.shutdown_asked());
    last = straight.frame();
  }

  const struct {
    const char* what;
    unsigned frames_before_load;
  } cases[] = {{"taken on with other input", n + 40},
               {"back at an earlier frame", 20},
               {"at the same frame", n}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Frontend f(MODE13_CORE, ticks_option(ticks));
    ASSERT_TRUE(f.ok()) << f.error();
    f.key(RETROK_b, true);
    f.run(c.frames_before_load - 1);
    f.key(RETROK_b, false);
    f.run(1);
    // After the load the frontend holds what the straight run's held.
    hold(f, n);
    ASSERT_TRUE(f.load(state));
    EXPECT_TRUE(log_says(f, gone_on(n)));
    for (unsigned k = 0; k < after; ++k) {
      f.run(1);
      ASSERT_EQ(f.frame(), frames[k]) << "frame " << n + 1 + k;
    }
    // The same run: its log as the straight one's.
    const std::uint32_t program = libretro_core::program_hash("mode13");
    const std::optional<libretro_core::RunState> ours =
        libretro_core::read_state(f.save(), program);
    const std::optional<libretro_core::RunState> theirs = libretro_core::read_state(later, program);
    ASSERT_TRUE(ours && theirs);
    EXPECT_EQ(*ours, *theirs);
    EXPECT_GT(ours->events.size(), 20U);
    f.pad(RETRO_DEVICE_ID_JOYPAD_START, true);
    f.run(1);
    EXPECT_TRUE(f.shutdown_asked());
    EXPECT_EQ(f.frame(), last);
  }
}

// A state whose seal is not this process's (a file of an earlier session)
// goes on exactly too, by its input from boot; a damaged one is refused
// whatever part is damaged, and the run goes on as it was.
TEST(CorePoint, AnotherProcesssStateReplaysAndADamagedOneIsRefused) {
  const unsigned n = 300;
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> second;
  std::vector<std::uint8_t> state;
  {
    Frontend f(MODE13_CORE, ticks_option(ticks));
    ASSERT_TRUE(f.ok()) << f.error();
    f.run(n);
    state = f.save();
    f.run(1);
    next = f.frame();
    f.run(1);
    second = f.frame();
  }
  ASSERT_EQ(state.size(), libretro_core::state_bytes);
  Frontend f(MODE13_CORE, ticks_option(ticks));
  ASSERT_TRUE(f.ok()) << f.error();
  f.run(5);

  std::vector<std::uint8_t> unsealed = state;
  unsealed[48] ^= 0x01;
  ASSERT_TRUE(f.load(unsealed));
  EXPECT_TRUE(log_says(f, replayed(n)));
  f.run(1);
  EXPECT_EQ(f.frame(), next);

  const std::size_t in_machine = libretro_core::state_header_bytes + 70000;  // the text memory
  // The heat field, in the program's state.
  const std::size_t in_program =
      libretro_core::state_header_bytes + libretro_core::point_machine_bytes + 100;
  const std::vector<std::uint8_t> truncated(state.begin(), state.end() - 1);
  std::vector<std::uint8_t> machine = state;
  machine[in_machine] ^= 0x01;
  std::vector<std::uint8_t> program = state;
  program[in_program] ^= 0x80;
  std::vector<std::uint8_t> frames = state;
  frames[88] ^= 0x01;
  std::vector<std::uint8_t> tail = state;
  tail.back() = 1;
  for (const std::vector<std::uint8_t>& bytes : {truncated, machine, program, frames, tail}) {
    EXPECT_FALSE(f.load(bytes));
  }
  f.run(1);
  EXPECT_EQ(f.frame(), second);  // the run of the unsealed state, gone on
}

}  // namespace
