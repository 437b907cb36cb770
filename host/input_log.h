// The input log: everything the machine received during a run (bytes from
// the keyboard, mouse moves and buttons), each at the moment it arrived, and
// what else makes the run: the program, its tick count at boot and the
// emulated frame rate. Given the same log, a run repeats exactly.
//
// A text file of lines, made to be read and edited by hand (docs/replay.md):
//
//   mode13 input log 1
//   program paint
//   version paint (mode13 1.0.0)
//   ticks 12345
//   fps 70
//   frames 523
//   # moment (keyboard polls, status polls, key waits), then the event
//   12 5400 0 key 1e 9e
//   15 6750 0 mouse 320 100
//   15 6750 0 buttons 1
//   40 17475 1 waited 2500000000
//   40 17475 1 key 1c 9c
//   end
//
// The first line names the format and its version; the header's lines come
// in any order, each once, before the first event; `frames` is the number of
// frames the recorded run drew. An event's moment is the hook call it came
// in (pc/virtual/input_tap.h); the moments never go back. `key` takes one or
// more bytes in hexadecimal, `mouse` the driver's coordinates, `buttons` the
// button word (bit 0 left, 1 right, 2 middle), `waited` the nanoseconds of
// the machine's time a wait for a key lasted (it waits as long as the person
// took to type). Blank lines and lines that
// start with # are passed over. The last line is `end`, so a cut-off log is
// told from a whole one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/virtual/input_tap.h"

namespace host {

inline constexpr int input_log_version = 1;

enum class InputKind : std::uint8_t { key, mouse, buttons, waited };

struct InputEvent {
  pc::Moment at;
  InputKind kind = InputKind::key;
  std::uint8_t byte = 0;  // key
  std::int16_t x = 0;     // mouse
  std::int16_t y = 0;
  std::uint16_t buttons = 0;  // buttons
  std::uint64_t ns = 0;       // waited

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct InputLog {
  std::string program;  // "mode13", "paint": the rest of its line
  std::string version;  // the line its --version prints
  std::uint32_t ticks = 0;
  std::uint32_t fps = 70;
  std::uint32_t frames = 0;
  std::vector<InputEvent> events;
  // Where the header's program and version lines stood in the text read
  // (0 for a log made in memory), for the messages that name them.
  std::size_t program_line = 0;
  std::size_t version_line = 0;
};

// A log that cannot be read: the line at fault (1 is the first) and why.
struct InputLogFault {
  std::size_t line = 0;
  std::string fault;
};

// The log as text, in the format above.
[[nodiscard]] std::string format_input_log(const InputLog& log);

// Reads a log's text: the log, or the first fault found.
[[nodiscard]] std::variant<InputLog, InputLogFault> parse_input_log(std::string_view text);

// The fault when `log` was made by another program or another version of it
// than `program` `version`; nothing when it was not.
[[nodiscard]] std::optional<InputLogFault> check_input_log_maker(const InputLog& log,
                                                                 const std::string& program,
                                                                 const std::string& version);

}  // namespace host
