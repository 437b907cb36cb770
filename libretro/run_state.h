// What a run of the core is, and so what a state holds: the tick count the
// machine booted with, the frames drawn, and every input event the machine
// was given, each stamped with the frame after which it arrived. Loading a
// state runs the program again from boot with the same input at the same
// frames, which gives the same machine and the same program, whatever the
// program keeps in its own variables.
//
// Where the program can be gone on from a keyboard poll (program_keeping.h:
// the demonstration on its fast path), a state also holds the point: the
// whole machine at the state's frame and the program's own state, so that a
// load goes on from there at once instead of running from boot. A point is
// bytes of this process's own structures, put back onto a machine as they
// are, so it is used only when this process wrote it: the state's digest is
// sealed with a key drawn when the process starts. A state written by
// another process (a file of an earlier session, another player's) is as
// good as ever, only its point is passed over and the input replayed.
//
// The state's bytes, little-endian, always `state_bytes` long (the frontend
// asks for one size and keeps to it):
//
//   0   8  "mode13st"
//   8   4  format version (3)
//   12  4  the program's name, hashed (FNV-1a): a state of another core is refused
//   16  32 SHA-256 of the bytes from 80 to the end of the events: a state
//          damaged anywhere is refused
//   48  32 the seal: SHA-256 of this process's key and the digest
//   80  4  tick count at boot
//   84  4  events recorded
//   88  8  frames drawn
//   96  4  1: a point follows; 0: none (its room is zeros)
//   100 4  the program's state's bytes in the point
//   104    the point's machine (point_machine_bytes), then the program's
//          state (point_program_room)
//   state_events_at
//          the events, one after another: the frames since the event before
//          (LEB128: one byte for up to 127), the kind (1 byte), then a key's
//          byte or the buttons (1 byte), or a move's x and y (2 bytes each);
//          the rest zero. A key is 3 bytes, a move 6: 150,000 keys or 75,000
//          moves fit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pc/virtual/machine_state.h"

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

// The point a state may hold: the machine at the state's frame, its
// keyboard poll to be made again (host/kept_points.h), and the program's
// own state there.
inline constexpr std::size_t point_program_room = 16 * 1024;
struct StatePoint {
  pc::MachineState machine;
  std::size_t program_bytes = 0;
  std::array<std::uint8_t, point_program_room> program{};
};

inline constexpr std::size_t state_header_bytes = 104;
inline constexpr std::size_t point_machine_bytes = (sizeof(pc::MachineState) + 7) / 8 * 8;
inline constexpr std::size_t state_events_at =
    state_header_bytes + point_machine_bytes + point_program_room;
// Room for hours of typing and a quarter of an hour of mouse movement every
// frame; beyond it a state cannot be saved (the frontend is told so) and the
// run goes on.
inline constexpr std::size_t state_event_room = 448 * 1024;
inline constexpr std::size_t state_bytes = state_events_at + state_event_room;

[[nodiscard]] std::uint32_t program_hash(std::string_view name);

// False when the events do not fit, `out` is not state_bytes long, or the
// point's program state does not fit its room. `point` (may be null): the
// point at the state's frame.
[[nodiscard]] bool write_state(const RunState& state, std::uint32_t program,
                               std::span<std::uint8_t> out, const StatePoint* point = nullptr);
// Nothing when the bytes are not a state of this format and program: the
// wrong size, magic, version, program or digest, an event that runs past
// the room or is of no known kind, one stamped at or after the frames drawn
// where a point is held (after them where not), or anything but zeros after
// the last. `point` (may be null): filled with the state's point when it
// holds one that this process wrote, and then `*point_found` is true.
[[nodiscard]] std::optional<RunState> read_state(std::span<const std::uint8_t> bytes,
                                                 std::uint32_t program, StatePoint* point = nullptr,
                                                 bool* point_found = nullptr);

}  // namespace libretro_core
