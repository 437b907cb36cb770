// The state's bytes: what they hold for worked events, that every run comes
// back from them as it went in, how much fits, what is refused, and that a
// point comes back only where this process sealed it.
#include "libretro/run_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sha256.h"

namespace {

using libretro_core::EventKind;
using libretro_core::InputEvent;
using libretro_core::RunState;

constexpr std::uint32_t program = 0x12345678;

std::vector<std::uint8_t> bytes_of(const RunState& state) {
  std::vector<std::uint8_t> bytes(libretro_core::state_bytes);
  EXPECT_TRUE(libretro_core::write_state(state, program, bytes));
  return bytes;
}

InputEvent key(std::uint64_t frame, std::uint8_t byte) {
  return {.frame = frame, .kind = EventKind::key_byte, .value = byte};
}

InputEvent move(std::uint64_t frame, std::int16_t x, std::int16_t y) {
  return {.frame = frame, .kind = EventKind::mouse_move, .x = x, .y = y};
}

InputEvent buttons(std::uint64_t frame, std::uint8_t bits) {
  return {.frame = frame, .kind = EventKind::mouse_buttons, .value = bits};
}

constexpr auto events_at = static_cast<std::ptrdiff_t>(libretro_core::state_events_at);

// The digest as the format defines it: SHA-256 of the bytes from 80 to the
// end of the events, `end` bytes after state_events_at.
void sum_again(std::vector<std::uint8_t>& bytes, std::size_t end) {
  host::Sha256 sum;
  sum.add(std::span(bytes).subspan(80, libretro_core::state_events_at + end - 80));
  const host::Sha256::Digest digest = sum.digest();
  std::copy(digest.begin(), digest.end(), bytes.begin() + 16);
}

TEST(RunState, WorkedBytes) {
  const std::vector<std::uint8_t> bytes =
      bytes_of({.ticks = 0x01020304, .frames = 300, .events = {key(5, 0x1E), move(200, -2, 100)}});
  const std::vector<std::uint8_t> magic = {'m', 'o', 'd', 'e', '1',  '3',  's',  't',
                                           3,   0,   0,   0,   0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16), magic);
  const std::vector<std::uint8_t> run = {0x04, 0x03, 0x02, 0x01, 2, 0, 0, 0, 0x2C, 0x01, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 80, bytes.begin() + 104), run);
  // Frame 5: 5 frames since the start, a key, 0x1E. Frame 200: 195 since,
  // in LEB128 0xC3 0x01; a move to (-2, 100).
  const std::vector<std::uint8_t> events = {0x05, 0x01, 0x1E, 0xC3, 0x01, 0x02,
                                            0xFE, 0xFF, 0x64, 0x00, 0x00};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + events_at, bytes.begin() + events_at + 11),
            events);
  // The digest: of the bytes from 80 to the end of the ten bytes of events.
  host::Sha256 sum;
  sum.add(std::span(bytes).subspan(80, libretro_core::state_events_at + 10 - 80));
  const host::Sha256::Digest digest = sum.digest();
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), bytes.begin() + 16));
  EXPECT_EQ(libretro_core::state_bytes, libretro_core::state_events_at + 458752U);
}

TEST(RunState, EveryRunComesBack) {
  const RunState runs[] = {
      {.ticks = 0, .frames = 0, .events = {}},
      {.ticks = 0xFFFFFFFF, .frames = 1, .events = {key(0, 0x01), key(0, 0x81)}},
      {.ticks = 12345,
       .frames = (std::uint64_t{1} << 40) + 7,
       .events = {move(3, -32768, 32767), buttons(3, 7), key(130, 0xE0), key(130, 0x48),
                  buttons(16513, 0), move(std::uint64_t{1} << 40, 638, 199),
                  key((std::uint64_t{1} << 40) + 7, 0x9C)}},
  };
  for (const RunState& run : runs) {
    SCOPED_TRACE(std::to_string(run.events.size()) + " events");
    const std::optional<RunState> back = libretro_core::read_state(bytes_of(run), program);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, run);
  }
}

// Keys a frame apart take 3 bytes each: as many as fit in the room, and not
// one more.
TEST(RunState, HoldsWhatFitsAndRefusesMore) {
  const std::size_t fit = libretro_core::state_event_room / 3;
  RunState state{.ticks = 1, .frames = fit, .events = {}};
  for (std::size_t i = 1; i <= fit; ++i) {
    state.events.push_back(key(i, 0x1E));
  }
  std::vector<std::uint8_t> bytes(libretro_core::state_bytes);
  ASSERT_TRUE(libretro_core::write_state(state, program, bytes));
  const std::optional<RunState> back = libretro_core::read_state(bytes, program);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->events.size(), fit);
  state.events.push_back(key(fit, 0x9E));
  EXPECT_FALSE(libretro_core::write_state(state, program, bytes));
  std::vector<std::uint8_t> small(libretro_core::state_bytes - 1);
  EXPECT_FALSE(libretro_core::write_state({.ticks = 1, .frames = 0, .events = {}}, program, small));
}

TEST(RunState, RefusesWhatIsNotAState) {
  const RunState run{.ticks = 7, .frames = 10, .events = {key(2, 0x1E), move(4, 1, 2)}};
  const std::vector<std::uint8_t> good = bytes_of(run);
  ASSERT_TRUE(libretro_core::read_state(good, program).has_value());
  constexpr std::size_t e = libretro_core::state_events_at;
  // Each spoiled, then summed again where `sum` says, so that it is the
  // check named that refuses it; the rest the digest refuses.
  const struct {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    bool sum;
  } cases[] = {
      {"a byte short", [](auto& b) { b.pop_back(); }, false},
      {"another magic", [](auto& b) { b[0] = 'M'; }, false},
      {"another version", [](auto& b) { b[8] = 2; }, false},
      {"another program's", [](auto& b) { b[12] ^= 0x01; }, false},
      {"more events than were written", [](auto& b) { b[84] = 3; }, true},
      {"more events than could fit", [](auto& b) { b[87] = 0x7F; }, true},
      {"saved before its last event", [](auto& b) { b[88] = 3; }, true},
      {"an event of no known kind", [](auto& b) { b[e + 1] = 9; }, true},
      {"a count of frames that never ends",
       [](auto& b) {
         for (std::size_t i = e; i < e + 12; ++i) {
           b[i] = 0x80;
         }
       },
       false},
      {"something after the last event", [](auto& b) { b[e + 18] = 1; }, false},
      {"a point of no known kind", [](auto& b) { b[96] = 2; }, true},
      {"a program's state and no point", [](auto& b) { b[100] = 1; }, true},
      {"bytes in the room of no point", [](auto& b) { b[200] = 1; }, true},
      {"a key changed", [](auto& b) { b[e + 2] = 0x1F; }, false},
      {"the tick count changed", [](auto& b) { b[80] = 8; }, false},
      {"the digest changed", [](auto& b) { b[20] ^= 0x40; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = good;
    c.spoil(bytes);
    if (c.sum) {
      sum_again(bytes, 9);  // the two events' bytes
    }
    EXPECT_FALSE(libretro_core::read_state(bytes, program).has_value());
  }
  EXPECT_FALSE(libretro_core::read_state(good, program + 1).has_value());
}

// A point written by this process comes back whole; with the seal changed
// the state is another process's: its run comes back, its point does not.
TEST(RunState, APointComesBackWhereThisProcessSealedIt) {
  const RunState run{.ticks = 7, .frames = 10, .events = {key(2, 0x1E), key(9, 0x9E)}};
  auto point = std::make_unique<libretro_core::StatePoint>();
  point->machine.video_memory[1234] = 0x5A;
  point->machine.text_memory[17] = 0x07;
  point->machine.devices.boot_ticks = 7;
  point->program_bytes = 3;
  point->program[0] = 1;
  point->program[2] = 3;
  std::vector<std::uint8_t> bytes(libretro_core::state_bytes);
  ASSERT_TRUE(libretro_core::write_state(run, program, bytes, point.get()));

  auto back = std::make_unique<libretro_core::StatePoint>();
  bool found = false;
  std::optional<RunState> state = libretro_core::read_state(bytes, program, back.get(), &found);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(*state, run);
  ASSERT_TRUE(found);
  EXPECT_EQ(back->machine.video_memory, point->machine.video_memory);
  EXPECT_EQ(back->machine.text_memory, point->machine.text_memory);
  EXPECT_EQ(back->machine.devices.boot_ticks, 7U);
  EXPECT_EQ(back->program_bytes, 3U);
  EXPECT_EQ(back->program, point->program);

  std::vector<std::uint8_t> unsealed = bytes;
  unsealed[50] ^= 0x01;
  auto other = std::make_unique<libretro_core::StatePoint>();
  state = libretro_core::read_state(unsealed, program, other.get(), &found);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(*state, run);
  EXPECT_FALSE(found);
  EXPECT_EQ(other->program_bytes, 0U);

  // A point is kept at a poll, before that frame's input: an event stamped
  // at the state's frame is no state's.
  RunState late = run;
  late.events.push_back(key(10, 0x1E));
  ASSERT_TRUE(libretro_core::write_state(late, program, bytes, point.get()));
  EXPECT_FALSE(libretro_core::read_state(bytes, program).has_value());
  ASSERT_TRUE(libretro_core::write_state(late, program, bytes));
  EXPECT_TRUE(libretro_core::read_state(bytes, program).has_value());
  // Nor is a point at frame 0, before the program's first instruction.
  ASSERT_TRUE(libretro_core::write_state({.ticks = 1, .frames = 0, .events = {}}, program, bytes,
                                         point.get()));
  EXPECT_FALSE(libretro_core::read_state(bytes, program).has_value());
}

}  // namespace
