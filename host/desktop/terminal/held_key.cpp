/*
 * Turns typed terminal keys into key-down and key-up bytes for the PC's keyboard. One key with its
 * modifiers is down at a time; a press sends it or repeats it, and a later expire lets it go.
 */
#include "host/desktop/terminal/held_key.h"

#include "pc/virtual/keyboard_controller.h"

namespace host {

namespace {

void send(PcKey key, bool down, pc::KeyboardController& keyboard) {
  const KeyBytes bytes = key_bytes(key, down);
  for (const std::uint8_t byte : bytes.view()) {
    keyboard.receive(byte);
  }
}

// Released in the reverse order of pressing, so the modifiers nest.
void modifiers(const TerminalKey& key, bool down, pc::KeyboardController& keyboard) {
  const auto one = [&](bool on, PcKey modifier) {
    if (on) {
      send(modifier, down, keyboard);
    }
  };
  if (down) {
    one(key.shift, PcKey::left_shift);
    one(key.ctrl, PcKey::left_ctrl);
    one(key.alt, PcKey::left_alt);
  } else {
    one(key.alt, PcKey::left_alt);
    one(key.ctrl, PcKey::left_ctrl);
    one(key.shift, PcKey::left_shift);
  }
}

}  // namespace

void HeldKey::press(const TerminalKey& key, std::uint64_t now_ns, std::uint64_t seen_in_poll,
                    pc::KeyboardController& keyboard) {
  if (key.key == PcKey::none) {
    return;
  }
  if (held_ && !(key == key_)) {
    release(keyboard);
  }
  // A repeat sends the key's make code alone, as its modifiers are already down.
  if (!held_) {
    modifiers(key, true, keyboard);
  }
  send(key.key, true, keyboard);  // again, for a key held: its repeat
  key_ = key;
  held_ = true;
  last_ns_ = now_ns;
  seen_in_poll_ = seen_in_poll;
}

void HeldKey::expire(std::uint64_t now_ns, std::uint64_t poll, pc::KeyboardController& keyboard) {
  // Both conditions must hold: a key pressed for poll 7 stays down through poll 7, however late it
  // is.
  if (held_ && poll > seen_in_poll_ && now_ns - last_ns_ >= hold_ns) {
    release(keyboard);
  }
}

void HeldKey::release(pc::KeyboardController& keyboard) {
  send(key_.key, false, keyboard);
  modifiers(key_, false, keyboard);
  held_ = false;
}

}  // namespace host
