/*
 * Turns the bytes a keyboard sends into BIOS key words, scan code in the high byte and character
 * in the low, and queues them for the keyboard services. A byte enters at interrupt(), which
 * updates the shift flags, forms the word, through translate() for plain keys, and stores it with
 * keep() and push(); service() later takes it with pop() or looks at it with peek(). The queue and
 * the shift flags live in the BIOS data area, so a change to that memory changes what the services
 * report.
 */
#include "pc/virtual/bios_keyboard.h"

#include <array>

#include "pc/interrupt_functions.h"
#include "pc/scan_codes.h"

namespace pc {

namespace {

constexpr std::uint8_t right_shift = 0x01;
constexpr std::uint8_t left_shift = 0x02;
constexpr std::uint8_t ctrl = 0x04;
constexpr std::uint8_t alt = 0x08;

constexpr std::uint8_t code_ctrl = 0x1D;
constexpr std::uint8_t code_left_shift = 0x2A;
constexpr std::uint8_t code_right_shift = 0x36;
constexpr std::uint8_t code_alt = 0x38;
constexpr std::uint8_t code_caps_lock = 0x3A;
constexpr std::uint8_t code_num_lock = 0x45;
constexpr std::uint8_t code_scroll_lock = 0x46;
constexpr std::uint8_t code_enter = 0x1C;
constexpr std::uint8_t code_slash = 0x35;

// The key words of the grey keys carry the prefix byte as their mark.
constexpr std::uint8_t grey_marker = scan::extended_prefix;

struct Characters {
  char plain;
  char shifted;
};

// Characters of the set-1 make codes 0x00..0x39 on a US layout; 0 for none.
constexpr std::array<Characters, 0x3A> characters = {{
    {0, 0},     {27, 27},    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'},
    {'6', '^'}, {'7', '&'},  {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'},  {'=', '+'},
    {8, 8},     {9, 0},      {'q', 'Q'}, {'w', 'W'}, {'e', 'E'}, {'r', 'R'},  {'t', 'T'},
    {'y', 'Y'}, {'u', 'U'},  {'i', 'I'}, {'o', 'O'}, {'p', 'P'}, {'[', '{'},  {']', '}'},
    {13, 13},   {0, 0},      {'a', 'A'}, {'s', 'S'}, {'d', 'D'}, {'f', 'F'},  {'g', 'G'},
    {'h', 'H'}, {'j', 'J'},  {'k', 'K'}, {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},
    {0, 0},     {'\\', '|'}, {'z', 'Z'}, {'x', 'X'}, {'c', 'C'}, {'v', 'V'},  {'b', 'B'},
    {'n', 'N'}, {'m', 'M'},  {',', '<'}, {'.', '>'}, {'/', '?'}, {0, 0},      {'*', '*'},
    {0, 0},     {' ', ' '},
}};

constexpr std::uint8_t code_f11 = 0x57;
constexpr std::uint8_t code_f12 = 0x58;
// The enhanced keyboard's F11 and F12 report these scan codes in key words.
constexpr std::uint8_t word_f11 = 0x85;
constexpr std::uint8_t word_f12 = 0x86;

std::uint16_t key_word(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

}  // namespace

void BiosKeyboard::reset() {
  lost_keys_ = 0;
  extended_prefix_ = false;
  bda_.write8(bda::shift_flags, 0);
  // Equal head and tail mean an empty buffer, so the old words need no clearing.
  bda_.write16(bda::keyboard_head, bda::keyboard_buffer);
  bda_.write16(bda::keyboard_tail, bda::keyboard_buffer);
}

void BiosKeyboard::track_modifier(std::uint8_t code, bool down) {
  std::uint8_t bit = 0;
  switch (code) {
    case code_left_shift: bit = left_shift; break;
    case code_right_shift: bit = right_shift; break;
    case code_ctrl: bit = ctrl; break;
    case code_alt: bit = alt; break;
    default: return;
  }
  std::uint8_t flags = bda_.read8(bda::shift_flags);
  flags = down ? static_cast<std::uint8_t>(flags | bit) : static_cast<std::uint8_t>(flags & ~bit);
  bda_.write8(bda::shift_flags, flags);
}

// Uses the shift flags as they stand when the key goes down. Alt wins over Ctrl, and Ctrl over
// Shift.
std::uint16_t BiosKeyboard::translate(std::uint8_t make_code) const {
  const std::uint8_t flags = bda_.read8(bda::shift_flags);
  // F11 and F12 are picked out before the size test: 0x57 lies past the table's 0x3A entries and
  // would give the word 0x5700 instead of 0x8500.
  if (make_code == code_f11) {
    return key_word(word_f11, 0);
  }
  if (make_code == code_f12) {
    return key_word(word_f12, 0);
  }
  if (make_code >= characters.size()) {
    return key_word(make_code, 0);  // function keys, keypad: no character
  }
  const Characters chars = characters[make_code];
  if ((flags & alt) != 0) {
    return key_word(make_code, 0);
  }
  if ((flags & ctrl) != 0) {
    // Ctrl with a letter gives characters 1 to 26: for C, make code 0x2E, 'c' - 'a' + 1 is 3 and
    // the word is 0x2E03.
    const char c = chars.plain;
    const bool letter = c >= 'a' && c <= 'z';
    return key_word(make_code, letter ? static_cast<std::uint8_t>(c - 'a' + 1) : std::uint8_t{0});
  }
  const bool shifted = (flags & (left_shift | right_shift)) != 0;
  return key_word(make_code, static_cast<std::uint8_t>(shifted ? chars.shifted : chars.plain));
}

void BiosKeyboard::interrupt(std::uint8_t byte) {
  // The prefix has bit 7 set, so it is caught before the break test, which would take it for the
  // release of code 0x60. It marks just the next byte: 0xE0 then 0x48 gives the word 0x48E0.
  if (byte == scan::extended_prefix) {
    extended_prefix_ = true;
    return;
  }
  const bool extended = extended_prefix_;
  extended_prefix_ = false;
  const bool down = (byte & scan::break_bit) == 0;
  const auto code = static_cast<std::uint8_t>(byte & ~scan::break_bit);
  if (extended && (code == code_left_shift || code == code_right_shift)) {
    return;  // the keyboard's fake shifts around grey keys: no shift key moved
  }
  track_modifier(code, down);
  // Releases and modifiers stop here, after the flags are updated, and queue no word.
  if (!down || code == code_left_shift || code == code_right_shift || code == code_ctrl ||
      code == code_alt || code == code_caps_lock || code == code_num_lock ||
      code == code_scroll_lock || code == 0) {
    return;
  }
  if (extended) {
    // Keypad Enter and keypad slash keep their characters; the grey cursor
    // keys are marked with 0xE0.
    if (code == code_enter) {
      keep(key_word(grey_marker, 13));
    } else if (code == code_slash) {
      keep(key_word(grey_marker, '/'));
    } else {
      keep(key_word(code, grey_marker));
    }
    return;
  }
  keep(translate(code));
}

void BiosKeyboard::keep(std::uint16_t word) {
  if (!push(word)) {
    ++lost_keys_;  // the BIOS beeps and the key is gone
  }
}

std::size_t BiosKeyboard::count() const {
  const std::uint16_t head = bda_.read16(bda::keyboard_head);
  const std::uint16_t tail = bda_.read16(bda::keyboard_tail);
  const std::size_t span = bda::keyboard_buffer_end - bda::keyboard_buffer;
  // Adding the span keeps the difference from going negative once the tail has wrapped: head 0x3C
  // and tail 0x20 give (32 + 32 - 60) % 32 = 4 bytes, so 2 words.
  return ((tail + span - head) % span) / 2;
}

bool BiosKeyboard::push(std::uint16_t word) {
  const std::uint16_t tail = bda_.read16(bda::keyboard_tail);
  auto next = static_cast<std::uint16_t>(tail + 2);
  if (next == bda::keyboard_buffer_end) {
    next = bda::keyboard_buffer;
  }
  // One of the 16 slots stays unused, because a tail that caught up with the head would look like
  // an empty buffer. With tail 0x3C, next wraps from 0x3E to 0x1E, and the key is refused if the
  // head is there.
  if (next == bda_.read16(bda::keyboard_head)) {
    return false;  // full: the BIOS beeps and drops the key
  }
  bda_.write16(tail, word);
  bda_.write16(bda::keyboard_tail, next);
  return true;
}

std::optional<std::uint16_t> BiosKeyboard::peek() const {
  const std::uint16_t head = bda_.read16(bda::keyboard_head);
  if (head == bda_.read16(bda::keyboard_tail)) {
    return std::nullopt;
  }
  return bda_.read16(head);
}

std::optional<std::uint16_t> BiosKeyboard::pop() {
  const auto word = peek();
  if (word) {
    auto head = static_cast<std::uint16_t>(bda_.read16(bda::keyboard_head) + 2);
    if (head == bda::keyboard_buffer_end) {
      head = bda::keyboard_buffer;
    }
    bda_.write16(bda::keyboard_head, head);
  }
  return word;
}

namespace {
// The standard services report the grey keys as the plain ones.
std::uint16_t standard(std::uint16_t word) {
  // A grey cursor key's 0x48E0 becomes 0x4800, the same word as the keypad key without the prefix.
  if ((word & 0xFF) == grey_marker && (word >> 8) != grey_marker) {
    return static_cast<std::uint16_t>(word & 0xFF00);
  }
  if ((word >> 8) == grey_marker) {
    return static_cast<std::uint16_t>((code_enter << 8) | (word & 0xFF));
  }
  return word;
}
}  // namespace

Registers BiosKeyboard::service(Registers in) {
  Registers out = in;
  const auto function = static_cast<KeyboardFunction>(in.ah());
  switch (function) {
    case KeyboardFunction::read:
    case KeyboardFunction::extended_read: {
      // An empty buffer gives AX 0 at once; there is no waiting here.
      const auto word = pop();
      out.ax =
          word ? (function == KeyboardFunction::read ? standard(*word) : *word) : std::uint16_t{0};
      break;
    }
    case KeyboardFunction::status:
    case KeyboardFunction::extended_status: {
      // The key stays buffered, so a later read returns it again. With no key, AX is left as it
      // came in and the zero flag alone tells the caller.
      const auto word = peek();
      if (word) {
        out.ax = function == KeyboardFunction::status ? standard(*word) : *word;
        out.flags = static_cast<std::uint16_t>(out.flags & ~Registers::zero_flag);
      } else {
        out.flags = static_cast<std::uint16_t>(out.flags | Registers::zero_flag);
      }
      break;
    }
    case KeyboardFunction::shift_flags:
      // Just AL is replaced; AH still holds the function number.
      out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00) | bda_.read8(bda::shift_flags));
      break;
    default: break;
  }
  return out;
}

}  // namespace pc
