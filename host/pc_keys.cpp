/*
 * Turns a key position and a press or release into scan code bytes, and a DOM code name into a key
 * position. Both directions rest on one table, entries: by_key reindexes it by PcKey at compile
 * time, so that key_bytes finds a code without a search, while pc_key_from_dom_code walks the rows
 * comparing names. Print Screen and Pause have rows only for their names; their bytes come from
 * constants that key_bytes picks before it looks at by_key. All the data is constant, so calls may
 * come in any order.
 */
#include "host/pc_keys.h"

#include "pc/scan_codes.h"

namespace host {

namespace {

// One row serves both lookups. The same make may stand in two rows, told apart by extended: 0x1C
// is enter without the prefix and keypad_enter with it.
struct Entry {
  PcKey key;
  std::uint8_t make;
  bool extended;
  std::string_view dom_code;  // the W3C UI Events name of the position
};

// Set-1 make codes of the 101/102-key keyboard and the three extra keys of
// the 104-key one. The enhanced keyboard's grey keys reuse codes of the
// keypad and the left modifiers behind the 0xE0 prefix.
// clang-format off
constexpr Entry entries[] = {
    {PcKey::escape, pc::scan::escape, false, "Escape"},
    {PcKey::digit1, 0x02, false, "Digit1"},          {PcKey::digit2, 0x03, false, "Digit2"},
    {PcKey::digit3, 0x04, false, "Digit3"},          {PcKey::digit4, 0x05, false, "Digit4"},
    {PcKey::digit5, 0x06, false, "Digit5"},          {PcKey::digit6, 0x07, false, "Digit6"},
    {PcKey::digit7, 0x08, false, "Digit7"},          {PcKey::digit8, 0x09, false, "Digit8"},
    {PcKey::digit9, 0x0A, false, "Digit9"},          {PcKey::digit0, 0x0B, false, "Digit0"},
    {PcKey::minus, 0x0C, false, "Minus"},            {PcKey::equals, 0x0D, false, "Equal"},
    {PcKey::backspace, 0x0E, false, "Backspace"},    {PcKey::tab, 0x0F, false, "Tab"},
    {PcKey::q, 0x10, false, "KeyQ"},                 {PcKey::w, 0x11, false, "KeyW"},
    {PcKey::e, 0x12, false, "KeyE"},                 {PcKey::r, 0x13, false, "KeyR"},
    {PcKey::t, 0x14, false, "KeyT"},                 {PcKey::y, 0x15, false, "KeyY"},
    {PcKey::u, 0x16, false, "KeyU"},                 {PcKey::i, 0x17, false, "KeyI"},
    {PcKey::o, 0x18, false, "KeyO"},                 {PcKey::p, 0x19, false, "KeyP"},
    {PcKey::left_bracket, 0x1A, false, "BracketLeft"},
    {PcKey::right_bracket, 0x1B, false, "BracketRight"},
    {PcKey::enter, 0x1C, false, "Enter"},            {PcKey::left_ctrl, 0x1D, false, "ControlLeft"},
    {PcKey::a, 0x1E, false, "KeyA"},                 {PcKey::s, 0x1F, false, "KeyS"},
    {PcKey::d, 0x20, false, "KeyD"},                 {PcKey::f, 0x21, false, "KeyF"},
    {PcKey::g, 0x22, false, "KeyG"},                 {PcKey::h, 0x23, false, "KeyH"},
    {PcKey::j, 0x24, false, "KeyJ"},                 {PcKey::k, 0x25, false, "KeyK"},
    {PcKey::l, 0x26, false, "KeyL"},                 {PcKey::semicolon, 0x27, false, "Semicolon"},
    {PcKey::apostrophe, 0x28, false, "Quote"},       {PcKey::grave, 0x29, false, "Backquote"},
    {PcKey::left_shift, 0x2A, false, "ShiftLeft"},   {PcKey::backslash, 0x2B, false, "Backslash"},
    {PcKey::z, 0x2C, false, "KeyZ"},                 {PcKey::x, 0x2D, false, "KeyX"},
    {PcKey::c, 0x2E, false, "KeyC"},                 {PcKey::v, 0x2F, false, "KeyV"},
    {PcKey::b, 0x30, false, "KeyB"},                 {PcKey::n, 0x31, false, "KeyN"},
    {PcKey::m, 0x32, false, "KeyM"},                 {PcKey::comma, 0x33, false, "Comma"},
    {PcKey::period, 0x34, false, "Period"},          {PcKey::slash, 0x35, false, "Slash"},
    {PcKey::right_shift, 0x36, false, "ShiftRight"},
    {PcKey::keypad_multiply, 0x37, false, "NumpadMultiply"},
    {PcKey::left_alt, 0x38, false, "AltLeft"},       {PcKey::space, 0x39, false, "Space"},
    {PcKey::caps_lock, 0x3A, false, "CapsLock"},     {PcKey::f1, 0x3B, false, "F1"},
    {PcKey::f2, 0x3C, false, "F2"},                  {PcKey::f3, 0x3D, false, "F3"},
    {PcKey::f4, 0x3E, false, "F4"},                  {PcKey::f5, 0x3F, false, "F5"},
    {PcKey::f6, 0x40, false, "F6"},                  {PcKey::f7, 0x41, false, "F7"},
    {PcKey::f8, 0x42, false, "F8"},                  {PcKey::f9, 0x43, false, "F9"},
    {PcKey::f10, 0x44, false, "F10"},                {PcKey::num_lock, 0x45, false, "NumLock"},
    {PcKey::scroll_lock, 0x46, false, "ScrollLock"}, {PcKey::keypad7, 0x47, false, "Numpad7"},
    {PcKey::keypad8, 0x48, false, "Numpad8"},        {PcKey::keypad9, 0x49, false, "Numpad9"},
    {PcKey::keypad_minus, 0x4A, false, "NumpadSubtract"},
    {PcKey::keypad4, 0x4B, false, "Numpad4"},        {PcKey::keypad5, 0x4C, false, "Numpad5"},
    {PcKey::keypad6, 0x4D, false, "Numpad6"},        {PcKey::keypad_plus, 0x4E, false, "NumpadAdd"},
    {PcKey::keypad1, 0x4F, false, "Numpad1"},        {PcKey::keypad2, 0x50, false, "Numpad2"},
    {PcKey::keypad3, 0x51, false, "Numpad3"},        {PcKey::keypad0, 0x52, false, "Numpad0"},
    {PcKey::keypad_period, 0x53, false, "NumpadDecimal"},
    {PcKey::iso_backslash, 0x56, false, "IntlBackslash"},
    {PcKey::f11, 0x57, false, "F11"},                {PcKey::f12, 0x58, false, "F12"},
    {PcKey::keypad_enter, 0x1C, true, "NumpadEnter"},
    {PcKey::right_ctrl, 0x1D, true, "ControlRight"},
    {PcKey::keypad_divide, 0x35, true, "NumpadDivide"},
    {PcKey::right_alt, 0x38, true, "AltRight"},
    {PcKey::home, 0x47, true, "Home"},               {PcKey::up, 0x48, true, "ArrowUp"},
    {PcKey::page_up, 0x49, true, "PageUp"},          {PcKey::left, 0x4B, true, "ArrowLeft"},
    {PcKey::right, 0x4D, true, "ArrowRight"},        {PcKey::end, 0x4F, true, "End"},
    {PcKey::down, 0x50, true, "ArrowDown"},          {PcKey::page_down, 0x51, true, "PageDown"},
    {PcKey::insert, 0x52, true, "Insert"},           {PcKey::delete_key, 0x53, true, "Delete"},
    {PcKey::left_gui, 0x5B, true, "MetaLeft"},       {PcKey::right_gui, 0x5C, true, "MetaRight"},
    {PcKey::menu, 0x5D, true, "ContextMenu"},
    // The two keys whose codes are sequences of their own (see key_bytes).
    {PcKey::print_screen, 0, false, "PrintScreen"},  {PcKey::pause, 0, false, "Pause"},
};
// clang-format on

struct Code {
  // 0 means no single code; a slot that no row fills keeps it, as PcKey::none does.
  std::uint8_t make = 0;
  bool extended = false;
};

// The value of PcKey::count sizes the table, so it must stay the last enumerator: a key added
// after it would have no slot.
constexpr auto key_count = static_cast<std::size_t>(PcKey::count);

// Worked out by the compiler, so a row whose key lies outside the table stops the build. Rows may
// stand in any order; if two name the same key, the later one wins here, and a key without a row
// sends nothing.
constexpr std::array<Code, key_count> by_key = [] {
  std::array<Code, key_count> table{};
  for (const Entry& entry : entries) {
    table[static_cast<std::size_t>(entry.key)] = {entry.make, entry.extended};
  }
  return table;
}();

// The 4 is the number of bytes in use; the array holds six, and view() leaves the last two out.
constexpr KeyBytes print_screen_down{{0xE0, 0x2A, 0xE0, 0x37}, 4};
// The same two codes released in reverse order: 0x37 + 0x80 = 0xB7, then 0x2A + 0x80 = 0xAA.
constexpr KeyBytes print_screen_up{{0xE0, 0xB7, 0xE0, 0xAA}, 4};
// The press carries its own release: 0x1D and 0x45 behind 0xE1, then both again plus 0x80, 0x9D
// and 0xC5.
constexpr KeyBytes pause_down{{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 6};  // and nothing on release

}  // namespace

KeyBytes key_bytes(PcKey key, bool down) {
  // These two must be caught before the table: their rows hold make 0, which further down counts
  // as a key with no code.
  if (key == PcKey::print_screen) {
    return down ? print_screen_down : print_screen_up;
  }
  if (key == PcKey::pause) {
    return down ? pause_down : KeyBytes{};
  }
  const auto index = static_cast<std::size_t>(key);
  // The range test comes first because it guards the indexing after it; PcKey::count itself equals
  // the size and is turned away here.
  if (index >= by_key.size() || by_key[index].make == 0) {
    return {};
  }
  const Code code = by_key[index];
  // For PcKey::a, 0x1E goes out on the press and 0x9E on the release. Only this byte changes with
  // the direction; the prefix does not.
  const auto byte = static_cast<std::uint8_t>(down ? code.make : pc::scan::break_code(code.make));
  // right_ctrl going up gives 0xE0 0x9D, two bytes; without the prefix it would read as left_ctrl.
  if (code.extended) {
    return {{pc::scan::extended_prefix, byte}, 2};
  }
  return {{byte}, 1};
}

// Compares whole names, case included, row by row; the names differ from row to row, so the order
// of the rows does not matter.
PcKey pc_key_from_dom_code(std::string_view code) {
  for (const Entry& entry : entries) {
    if (entry.dom_code == code) {
      return entry.key;
    }
  }
  // Firefox before version 118 named the Windows keys after the system.
  if (code == "OSLeft") {
    return PcKey::left_gui;
  }
  if (code == "OSRight") {
    return PcKey::right_gui;
  }
  return PcKey::none;
}

}  // namespace host
