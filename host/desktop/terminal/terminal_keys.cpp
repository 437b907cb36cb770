#include "host/desktop/terminal/terminal_keys.h"

#include <string_view>

namespace host {

namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t ctrl_c = 0x03;
constexpr std::uint8_t delete_byte = 0x7F;
// The largest number a key's sequence carries (xterm's modifiers go to 16,
// its key codes to 34): beyond it a parameter is no key, and no sum wraps.
constexpr unsigned largest_parameter = 9999;

// C0 controls and DEL: typed keys of their own, never a part of a sequence.
bool control_byte(std::uint8_t b) {
  return b < 0x20 || b == delete_byte;
}

// The printable characters of a US keyboard: the key, and Shift for the
// second of its two characters.
struct CharacterKey {
  char plain;
  char shifted;
  PcKey key;
};

constexpr CharacterKey character_keys[] = {
    {'`', '~', PcKey::grave},         {'1', '!', PcKey::digit1},
    {'2', '@', PcKey::digit2},        {'3', '#', PcKey::digit3},
    {'4', '$', PcKey::digit4},        {'5', '%', PcKey::digit5},
    {'6', '^', PcKey::digit6},        {'7', '&', PcKey::digit7},
    {'8', '*', PcKey::digit8},        {'9', '(', PcKey::digit9},
    {'0', ')', PcKey::digit0},        {'-', '_', PcKey::minus},
    {'=', '+', PcKey::equals},        {'[', '{', PcKey::left_bracket},
    {']', '}', PcKey::right_bracket}, {'\\', '|', PcKey::backslash},
    {';', ':', PcKey::semicolon},     {'\'', '"', PcKey::apostrophe},
    {',', '<', PcKey::comma},         {'.', '>', PcKey::period},
    {'/', '?', PcKey::slash},         {' ', ' ', PcKey::space},
};

// The letter keys in alphabetical order.
constexpr PcKey letter_keys[] = {
    PcKey::a, PcKey::b, PcKey::c, PcKey::d, PcKey::e, PcKey::f, PcKey::g, PcKey::h, PcKey::i,
    PcKey::j, PcKey::k, PcKey::l, PcKey::m, PcKey::n, PcKey::o, PcKey::p, PcKey::q, PcKey::r,
    PcKey::s, PcKey::t, PcKey::u, PcKey::v, PcKey::w, PcKey::x, PcKey::y, PcKey::z,
};

TerminalKey printable_key(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') {
    return {.key = letter_keys[b - 'a']};
  }
  if (b >= 'A' && b <= 'Z') {
    return {.key = letter_keys[b - 'A'], .shift = true};
  }
  for (const CharacterKey& c : character_keys) {
    if (b == static_cast<std::uint8_t>(c.plain)) {
      return {.key = c.key};
    }
    if (b == static_cast<std::uint8_t>(c.shifted)) {
      return {.key = c.key, .shift = true};
    }
  }
  return {};
}

// Control characters: the keys that send them, else Ctrl and the key of the
// character 0x40 above (Ctrl+A is 0x01).
TerminalKey control_key(std::uint8_t b) {
  switch (b) {
    case '\r':
    case '\n': return {.key = PcKey::enter};
    case '\t': return {.key = PcKey::tab};
    case '\b': return {.key = PcKey::backspace};
    case 0x00: return {.key = PcKey::space, .ctrl = true};
    case 0x1C: return {.key = PcKey::backslash, .ctrl = true};
    case 0x1D: return {.key = PcKey::right_bracket, .ctrl = true};
    case 0x1E: return {.key = PcKey::digit6, .ctrl = true};
    case 0x1F: return {.key = PcKey::minus, .ctrl = true};
    default: return {.key = letter_keys[b - 1], .ctrl = true};
  }
}

// The modifier parameter of xterm's sequences: 1 + Shift 1, Alt 2, Ctrl 4.
void apply_modifiers(TerminalKey& key, unsigned modifier) {
  if (modifier < 2) {
    return;
  }
  const unsigned bits = modifier - 1;
  key.shift = (bits & 1U) != 0;
  key.alt = (bits & 2U) != 0;
  key.ctrl = (bits & 4U) != 0;
}

// ESC [ n ~
PcKey tilde_key(unsigned code) {
  switch (code) {
    case 1:
    case 7: return PcKey::home;
    case 2: return PcKey::insert;
    case 3: return PcKey::delete_key;
    case 4:
    case 8: return PcKey::end;
    case 5: return PcKey::page_up;
    case 6: return PcKey::page_down;
    case 11: return PcKey::f1;
    case 12: return PcKey::f2;
    case 13: return PcKey::f3;
    case 14: return PcKey::f4;
    case 15: return PcKey::f5;
    case 17: return PcKey::f6;
    case 18: return PcKey::f7;
    case 19: return PcKey::f8;
    case 20: return PcKey::f9;
    case 21: return PcKey::f10;
    case 23: return PcKey::f11;
    case 24: return PcKey::f12;
    default: return PcKey::none;
  }
}

// The final letter of ESC [ ... x and ESC O x.
PcKey letter_final_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return PcKey::up;
    case 'B': return PcKey::down;
    case 'C': return PcKey::right;
    case 'D': return PcKey::left;
    case 'H': return PcKey::home;
    case 'F': return PcKey::end;
    case 'P': return PcKey::f1;
    case 'Q': return PcKey::f2;
    case 'R': return PcKey::f3;
    case 'S': return PcKey::f4;
    default: return PcKey::none;
  }
}

}  // namespace

void TerminalKeyDecoder::emit(TerminalKey key) {
  if (key.key != PcKey::none || key.quit) {
    if (key_count_ < keys_.size()) {
      keys_[key_count_++] = key;
    }
  }
}

std::span<const TerminalKey> TerminalKeyDecoder::feed(std::span<const std::uint8_t> bytes,
                                                      std::uint64_t now_ns) {
  key_count_ = 0;
  if (pending() && now_ns - escape_ns_ >= escape_wait_ns) {
    resolve_timeout();
  }
  for (const std::uint8_t b : bytes.first(std::min(bytes.size(), most_bytes))) {
    if (b == escape_byte) {
      if (state_ == State::escape) {
        emit({.key = PcKey::escape});  // ESC ESC: the first was Escape
      }
      state_ = State::escape;
      escape_ns_ = now_ns;
      continue;
    }
    if (control_byte(b) && (state_ == State::csi || state_ == State::ss3)) {
      // A control byte ends an unfinished sequence as quiet would (ESC [ and
      // ESC O were Alt with [ or O) and is its own key: Ctrl+C is never lost.
      resolve_timeout();
      byte(b, false);
      continue;
    }
    switch (state_) {
      case State::ground: byte(b, false); break;
      case State::escape:
        if (b == '[') {
          state_ = State::csi;
          parameter_count_ = 0;
          overlong_ = false;
          linux_function_ = false;
        } else if (b == 'O') {
          state_ = State::ss3;
        } else {
          state_ = State::ground;
          byte(b, true);
        }
        break;
      case State::csi:
        if (b == '[' && parameter_count_ == 0 && !linux_function_) {
          linux_function_ = true;
        } else if (b >= 0x30 && b <= 0x3F) {
          if (parameter_count_ < parameters_.size()) {
            parameters_[parameter_count_++] = b;
          } else {
            overlong_ = true;
          }
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::ground;
          csi_final(b);
        } else if (b > 0x7E) {
          state_ = State::ground;  // not a sequence after all: dropped
        }
        break;
      case State::ss3:
        state_ = State::ground;
        ss3_final(b);
        break;
    }
  }
  return {keys_.data(), key_count_};
}

std::span<const TerminalKey> TerminalKeyDecoder::expire(std::uint64_t now_ns) {
  key_count_ = 0;
  if (pending() && now_ns - escape_ns_ >= escape_wait_ns) {
    resolve_timeout();
  }
  return {keys_.data(), key_count_};
}

void TerminalKeyDecoder::resolve_timeout() {
  // Nothing followed: what was typed was Escape, or Alt with [ or O.
  switch (state_) {
    case State::escape: emit({.key = PcKey::escape}); break;
    case State::csi:
      if (parameter_count_ == 0 && !linux_function_) {
        emit({.key = PcKey::left_bracket, .alt = true});
      }
      break;
    case State::ss3: emit({.key = PcKey::o, .shift = true, .alt = true}); break;
    case State::ground: break;
  }
  state_ = State::ground;
}

void TerminalKeyDecoder::byte(std::uint8_t b, bool alt) {
  TerminalKey key;
  if (b == ctrl_c) {
    key.quit = true;
  } else if (b == delete_byte) {
    key.key = PcKey::backspace;  // what terminals send for Backspace
  } else if (b < 0x20) {
    key = control_key(b);
  } else if (b < 0x7F) {
    key = printable_key(b);
  }  // else a byte of a character no PC key prints
  key.alt = key.alt || alt;
  emit(key);
}

void TerminalKeyDecoder::csi_final(std::uint8_t final_byte) {
  if (overlong_) {
    return;
  }
  if (linux_function_) {
    if (final_byte >= 'A' && final_byte <= 'E') {
      constexpr PcKey console_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4, PcKey::f5};
      emit({.key = console_keys[final_byte - 'A']});
    }
    return;
  }
  // Two numbers at most: the key (for ~) and the modifiers.
  unsigned numbers[2] = {0, 0};
  std::size_t index = 0;
  for (std::size_t i = 0; i < parameter_count_; ++i) {
    const std::uint8_t p = parameters_[i];
    if (p == ';') {
      if (++index == 2) {
        return;
      }
    } else if (p >= '0' && p <= '9') {
      numbers[index] = numbers[index] * 10 + (p - '0');
      if (numbers[index] > largest_parameter) {
        return;
      }
    } else {
      return;  // private parameters: not a key
    }
  }
  TerminalKey key;
  if (final_byte == '~') {
    key.key = tilde_key(numbers[0]);
  } else if (final_byte == 'Z') {
    key = {.key = PcKey::tab, .shift = true};
  } else {
    key.key = letter_final_key(final_byte);
  }
  if (final_byte != 'Z') {
    apply_modifiers(key, numbers[1]);
  }
  emit(key);
}

void TerminalKeyDecoder::ss3_final(std::uint8_t final_byte) {
  if (final_byte == 'M') {
    emit({.key = PcKey::keypad_enter});
    return;
  }
  emit({.key = letter_final_key(final_byte)});
}

}  // namespace host
