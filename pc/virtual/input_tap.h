// Where the machine's input can be watched, and the moment it arrives.
//
// Every input the machine receives (a byte from the keyboard, the mouse
// moved, its buttons changed) comes in while the program is stopped at one
// of the host hook's calls. A moment names that call by three counts: the
// reads of the keyboard port, the reads of the display status port and the
// waits for a key, each counted as the call begins. While the machine clock
// is virtual, everything the program sees is decided by its input and the
// moments it arrives at, so the same input at the same moments repeats a run
// exactly.
#pragma once

#include <cstdint>

namespace pc {

struct Moment {
  std::uint64_t keyboard_polls = 0;
  std::uint64_t status_polls = 0;
  std::uint64_t key_waits = 0;

  friend bool operator==(const Moment&, const Moment&) = default;
  // Reached: no count of `other` is ahead of this one's. The hook calls of a
  // run reach a moment one after another, so the first call that reaches it
  // is the one it names (or, for a hand-written moment that names no call,
  // the first one past it).
  [[nodiscard]] bool reached(const Moment& other) const {
    return keyboard_polls >= other.keyboard_polls && status_polls >= other.status_polls &&
           key_waits >= other.key_waits;
  }
};

// Told of each input as a device receives it, whoever sent it.
class InputTap {
 public:
  InputTap() = default;
  InputTap(const InputTap&) = delete;
  InputTap& operator=(const InputTap&) = delete;
  virtual ~InputTap() = default;

  virtual void key_byte(std::uint8_t byte) = 0;
  virtual void mouse_moved(std::int16_t x, std::int16_t y) = 0;
  virtual void mouse_buttons(std::uint16_t buttons) = 0;
};

}  // namespace pc
