// Terminals send no key release: a key typed there counts as held from its
// first byte until `hold_ns` after its last (a held key's automatic repeat
// keeps it down), and at least until the program has looked at the keyboard
// once, so that a single Escape always ends the demonstration. A different
// key releases the one held first. The modifiers a key came with go down
// before it and come up after it.
#pragma once

#include <cstdint>

#include "host/desktop/terminal/terminal_keys.h"

namespace pc {
class KeyboardController;
}

namespace host {

class HeldKey {
 public:
  static constexpr std::uint64_t hold_ns = 100'000'000;

  // `key` typed at `now_ns`; the program looks at the keyboard during poll
  // `seen_in_poll` (the poll under way, or the next one).
  void press(const TerminalKey& key, std::uint64_t now_ns, std::uint64_t seen_in_poll,
             pc::KeyboardController& keyboard);
  // Releases the key when its time is up and poll `seen_in_poll` is over.
  void expire(std::uint64_t now_ns, std::uint64_t poll, pc::KeyboardController& keyboard);
  [[nodiscard]] bool held() const { return held_; }

 private:
  void release(pc::KeyboardController& keyboard);

  TerminalKey key_;
  bool held_ = false;
  std::uint64_t last_ns_ = 0;
  std::uint64_t seen_in_poll_ = 0;
};

}  // namespace host
