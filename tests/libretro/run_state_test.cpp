// The state's bytes: what they hold for worked events, that every run comes
// back from them as it went in, how much fits, and what is refused.
#include "libretro/run_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

TEST(RunState, WorkedBytes) {
  const std::vector<std::uint8_t> bytes =
      bytes_of({.ticks = 0x01020304, .frames = 300, .events = {key(5, 0x1E), move(200, -2, 100)}});
  const std::vector<std::uint8_t> header = {
      'm',  'o',  'd',  'e',  '1', '3', 's', 't', 2,    0,    0, 0, 0x78, 0x56, 0x34, 0x12,
      0x04, 0x03, 0x02, 0x01, 2,   0,   0,   0,   0x2C, 0x01, 0, 0, 0,    0,    0,    0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 32), header);
  // Frame 5: 5 frames since the start, a key, 0x1E. Frame 200: 195 since,
  // in LEB128 0xC3 0x01; a move to (-2, 100).
  const std::vector<std::uint8_t> events = {0x05, 0x01, 0x1E, 0xC3, 0x01, 0x02,
                                            0xFE, 0xFF, 0x64, 0x00, 0x00};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 32, bytes.begin() + 43), events);
  EXPECT_EQ(libretro_core::state_bytes, 458784U);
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
  const struct {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  } cases[] = {
      {"a byte short", [](auto& b) { b.pop_back(); }},
      {"another magic", [](auto& b) { b[0] = 'M'; }},
      {"another version", [](auto& b) { b[8] = 1; }},
      {"another program's", [](auto& b) { b[12] ^= 0x01; }},
      {"more events than were written", [](auto& b) { b[20] = 3; }},
      {"more events than could fit", [](auto& b) { b[23] = 0x7F; }},
      {"saved before its last event", [](auto& b) { b[24] = 3; }},
      {"an event of no known kind", [](auto& b) { b[33] = 9; }},
      {"a count of frames that never ends",
       [](auto& b) {
         for (std::size_t i = 32; i < 44; ++i) {
           b[i] = 0x80;
         }
       }},
      {"something after the last event", [](auto& b) { b[50] = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = good;
    c.spoil(bytes);
    EXPECT_FALSE(libretro_core::read_state(bytes, program).has_value());
  }
  EXPECT_FALSE(libretro_core::read_state(good, program + 1).has_value());
}

}  // namespace
