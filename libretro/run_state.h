// What a run of the core is, and so what a state holds: the tick count the
// machine booted with, the frames drawn, and every input event the machine
// was given, each stamped with the frame after which it arrived. Loading a
// state runs the program again from boot with the same input at the same
// frames, which gives the same machine and the same program, whatever the
// program keeps in its own variables.
//
// The state's bytes, all little-endian, always `state_bytes` long (the
// frontend asks for one size and keeps to it):
//
//   0   8  "mode13st"
//   8   4  format version (1)
//   12  4  the program's name, hashed (FNV-1a): a state of another core is refused
//   16  4  tick count at boot
//   20  4  events recorded
//   24  8  frames drawn
//   32     the events, 14 bytes each: frame (8), kind (1), value (1), x (2), y (2);
//          the rest zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace libretro_core {

enum class EventKind : std::uint8_t {
  key_byte = 1,       // value: a byte the keyboard sends to the controller
  mouse_move = 2,     // x, y: the driver's coordinates
  mouse_buttons = 3,  // value: the driver's button bits
};

struct InputEvent {
  std::uint64_t frame = 0;  // applied after the program's poll at the end of this frame
  EventKind kind = EventKind::key_byte;
  std::uint8_t value = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct RunState {
  std::uint32_t ticks = 0;
  std::uint64_t frames = 0;
  std::vector<InputEvent> events;

  friend bool operator==(const RunState&, const RunState&) = default;
};

inline constexpr std::size_t state_header_bytes = 32;
inline constexpr std::size_t state_event_bytes = 14;
// Room for an hour of typing and a few minutes of mouse movement; beyond it
// a state cannot be saved (the frontend is told so) and the run goes on.
inline constexpr std::size_t state_max_events = 32768;
inline constexpr std::size_t state_bytes =
    state_header_bytes + state_max_events * state_event_bytes;

[[nodiscard]] std::uint32_t program_hash(std::string_view name);

// False when the events do not fit, or `out` is not state_bytes long.
[[nodiscard]] bool write_state(const RunState& state, std::uint32_t program,
                               std::span<std::uint8_t> out);
// Nothing when the bytes are not a state of this format and program, or their
// events are out of order or stamped after the frames drawn.
[[nodiscard]] std::optional<RunState> read_state(std::span<const std::uint8_t> bytes,
                                                 std::uint32_t program);

}  // namespace libretro_core
