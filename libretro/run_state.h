// What a run of the core is, and so what a state holds: the tick count the
// machine booted with, the frames drawn, and every input event the machine
// was given, each stamped with the frame after which it arrived. Loading a
// state runs the program again from boot with the same input at the same
// frames, which gives the same machine and the same program, whatever the
// program keeps in its own variables.
//
// The state's bytes, little-endian, always `state_bytes` long (the frontend
// asks for one size and keeps to it):
//
//   0   8  "mode13st"
//   8   4  format version (2)
//   12  4  the program's name, hashed (FNV-1a): a state of another core is refused
//   16  4  tick count at boot
//   20  4  events recorded
//   24  8  frames drawn
//   32     the events, one after another: the frames since the event before
//          (LEB128: one byte for up to 127), the kind (1 byte), then a key's
//          byte or the buttons (1 byte), or a move's x and y (2 bytes each);
//          the rest zero. A key is 3 bytes, a move 6: 150,000 keys or 75,000
//          moves fit.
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
// Room for hours of typing and a quarter of an hour of mouse movement every
// frame; beyond it a state cannot be saved (the frontend is told so) and the
// run goes on.
inline constexpr std::size_t state_event_room = 448 * 1024;
inline constexpr std::size_t state_bytes = state_header_bytes + state_event_room;

[[nodiscard]] std::uint32_t program_hash(std::string_view name);

// False when the events do not fit, or `out` is not state_bytes long.
[[nodiscard]] bool write_state(const RunState& state, std::uint32_t program,
                               std::span<std::uint8_t> out);
// Nothing when the bytes are not a state of this format and program: the
// wrong size, magic, version or program, an event that runs past the room or
// is of no known kind, one stamped after the frames drawn, or anything but
// zeros after the last.
[[nodiscard]] std::optional<RunState> read_state(std::span<const std::uint8_t> bytes,
                                                 std::uint32_t program);

}  // namespace libretro_core
