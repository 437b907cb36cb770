/*
 * Translates SDL's keyboard and mouse button numbers into the machine's own. The key pairs are
 * written as a readable list, which is spread at compile time into an array indexed by scancode,
 * so pc_key_from_sdl() needs one bounds check and one read for each key. mouse_button_bit() is
 * separate and uses a plain switch. Both are pure lookups without state: press and release, and
 * which keys are held, are left to the caller.
 */
#include "host/desktop/window/scancode_table.h"

#include <SDL_mouse.h>

#include <array>

namespace host {

namespace {

// One pair of the list. Several scancodes may lead to the same key, as SDL_SCANCODE_BACKSLASH and
// SDL_SCANCODE_NONUSHASH both do to PcKey::backslash, so the list cannot simply be turned round to
// get a scancode from a key.
struct Entry {
  SDL_Scancode scancode;
  PcKey key;
};

// SDL scancodes name positions, not characters, so the layout plays no part
// here.
constexpr Entry entries[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::escape},
    {SDL_SCANCODE_1, PcKey::digit1},
    {SDL_SCANCODE_2, PcKey::digit2},
    {SDL_SCANCODE_3, PcKey::digit3},
    {SDL_SCANCODE_4, PcKey::digit4},
    {SDL_SCANCODE_5, PcKey::digit5},
    {SDL_SCANCODE_6, PcKey::digit6},
    {SDL_SCANCODE_7, PcKey::digit7},
    {SDL_SCANCODE_8, PcKey::digit8},
    {SDL_SCANCODE_9, PcKey::digit9},
    {SDL_SCANCODE_0, PcKey::digit0},
    {SDL_SCANCODE_MINUS, PcKey::minus},
    {SDL_SCANCODE_EQUALS, PcKey::equals},
    {SDL_SCANCODE_BACKSPACE, PcKey::backspace},
    {SDL_SCANCODE_TAB, PcKey::tab},
    {SDL_SCANCODE_Q, PcKey::q},
    {SDL_SCANCODE_W, PcKey::w},
    {SDL_SCANCODE_E, PcKey::e},
    {SDL_SCANCODE_R, PcKey::r},
    {SDL_SCANCODE_T, PcKey::t},
    {SDL_SCANCODE_Y, PcKey::y},
    {SDL_SCANCODE_U, PcKey::u},
    {SDL_SCANCODE_I, PcKey::i},
    {SDL_SCANCODE_O, PcKey::o},
    {SDL_SCANCODE_P, PcKey::p},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, PcKey::right_bracket},
    {SDL_SCANCODE_RETURN, PcKey::enter},
    {SDL_SCANCODE_LCTRL, PcKey::left_ctrl},
    {SDL_SCANCODE_A, PcKey::a},
    {SDL_SCANCODE_S, PcKey::s},
    {SDL_SCANCODE_D, PcKey::d},
    {SDL_SCANCODE_F, PcKey::f},
    {SDL_SCANCODE_G, PcKey::g},
    {SDL_SCANCODE_H, PcKey::h},
    {SDL_SCANCODE_J, PcKey::j},
    {SDL_SCANCODE_K, PcKey::k},
    {SDL_SCANCODE_L, PcKey::l},
    {SDL_SCANCODE_SEMICOLON, PcKey::semicolon},
    {SDL_SCANCODE_APOSTROPHE, PcKey::apostrophe},
    {SDL_SCANCODE_GRAVE, PcKey::grave},
    {SDL_SCANCODE_LSHIFT, PcKey::left_shift},
    {SDL_SCANCODE_BACKSLASH, PcKey::backslash},
    {SDL_SCANCODE_NONUSHASH, PcKey::backslash},
    {SDL_SCANCODE_Z, PcKey::z},
    {SDL_SCANCODE_X, PcKey::x},
    {SDL_SCANCODE_C, PcKey::c},
    {SDL_SCANCODE_V, PcKey::v},
    {SDL_SCANCODE_B, PcKey::b},
    {SDL_SCANCODE_N, PcKey::n},
    {SDL_SCANCODE_M, PcKey::m},
    {SDL_SCANCODE_COMMA, PcKey::comma},
    {SDL_SCANCODE_PERIOD, PcKey::period},
    {SDL_SCANCODE_SLASH, PcKey::slash},
    {SDL_SCANCODE_RSHIFT, PcKey::right_shift},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::keypad_multiply},
    {SDL_SCANCODE_LALT, PcKey::left_alt},
    {SDL_SCANCODE_SPACE, PcKey::space},
    {SDL_SCANCODE_CAPSLOCK, PcKey::caps_lock},
    {SDL_SCANCODE_F1, PcKey::f1},
    {SDL_SCANCODE_F2, PcKey::f2},
    {SDL_SCANCODE_F3, PcKey::f3},
    {SDL_SCANCODE_F4, PcKey::f4},
    {SDL_SCANCODE_F5, PcKey::f5},
    {SDL_SCANCODE_F6, PcKey::f6},
    {SDL_SCANCODE_F7, PcKey::f7},
    {SDL_SCANCODE_F8, PcKey::f8},
    {SDL_SCANCODE_F9, PcKey::f9},
    {SDL_SCANCODE_F10, PcKey::f10},
    {SDL_SCANCODE_NUMLOCKCLEAR, PcKey::num_lock},
    {SDL_SCANCODE_SCROLLLOCK, PcKey::scroll_lock},
    {SDL_SCANCODE_KP_7, PcKey::keypad7},
    {SDL_SCANCODE_KP_8, PcKey::keypad8},
    {SDL_SCANCODE_KP_9, PcKey::keypad9},
    {SDL_SCANCODE_KP_MINUS, PcKey::keypad_minus},
    {SDL_SCANCODE_KP_4, PcKey::keypad4},
    {SDL_SCANCODE_KP_5, PcKey::keypad5},
    {SDL_SCANCODE_KP_6, PcKey::keypad6},
    {SDL_SCANCODE_KP_PLUS, PcKey::keypad_plus},
    {SDL_SCANCODE_KP_1, PcKey::keypad1},
    {SDL_SCANCODE_KP_2, PcKey::keypad2},
    {SDL_SCANCODE_KP_3, PcKey::keypad3},
    {SDL_SCANCODE_KP_0, PcKey::keypad0},
    {SDL_SCANCODE_KP_PERIOD, PcKey::keypad_period},
    {SDL_SCANCODE_NONUSBACKSLASH, PcKey::iso_backslash},
    {SDL_SCANCODE_F11, PcKey::f11},
    {SDL_SCANCODE_F12, PcKey::f12},
    {SDL_SCANCODE_KP_ENTER, PcKey::keypad_enter},
    {SDL_SCANCODE_RCTRL, PcKey::right_ctrl},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::keypad_divide},
    {SDL_SCANCODE_RALT, PcKey::right_alt},
    {SDL_SCANCODE_HOME, PcKey::home},
    {SDL_SCANCODE_UP, PcKey::up},
    {SDL_SCANCODE_PAGEUP, PcKey::page_up},
    {SDL_SCANCODE_LEFT, PcKey::left},
    {SDL_SCANCODE_RIGHT, PcKey::right},
    {SDL_SCANCODE_END, PcKey::end},
    {SDL_SCANCODE_DOWN, PcKey::down},
    {SDL_SCANCODE_PAGEDOWN, PcKey::page_down},
    {SDL_SCANCODE_INSERT, PcKey::insert},
    {SDL_SCANCODE_DELETE, PcKey::delete_key},
    {SDL_SCANCODE_LGUI, PcKey::left_gui},
    {SDL_SCANCODE_RGUI, PcKey::right_gui},
    {SDL_SCANCODE_APPLICATION, PcKey::menu},
    {SDL_SCANCODE_PRINTSCREEN, PcKey::print_screen},
    {SDL_SCANCODE_PAUSE, PcKey::pause},
};

// The list spread out by scancode, built by a lambda that runs during compilation. To support
// another key, add it to the list above; this array follows by itself.
constexpr std::array<PcKey, SDL_NUM_SCANCODES> by_scancode = [] {
  // The braces value-initialise the array, so a scancode absent from the list holds the PcKey
  // whose value is 0.
  std::array<PcKey, SDL_NUM_SCANCODES> table{};
  for (const Entry& entry : entries) {
    // Being evaluated at compile time, an entry beyond the array would stop the build rather than
    // write out of bounds. If a scancode were listed twice, the later entry would win without a
    // warning.
    table[static_cast<std::size_t>(entry.scancode)] = entry.key;
  }
  return table;
}();

}  // namespace

// Takes any value, including one outside SDL's enumeration.
PcKey pc_key_from_sdl(SDL_Scancode scancode) {
  // As an unsigned index a negative value becomes a very large one, so the single comparison below
  // covers both ends of the range.
  const auto index = static_cast<std::size_t>(scancode);
  return index < by_scancode.size() ? by_scancode[index] : PcKey::none;
}

// Gives a mask with one bit set, fit to be combined with the bits of other buttons. SDL numbers
// left, middle and right 1, 2 and 3, but here right is bit 1 and middle bit 2, so shifting 1 by
// the button number less one would swap those two.
std::uint16_t mouse_button_bit(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0x01;
    case SDL_BUTTON_RIGHT: return 0x02;
    case SDL_BUTTON_MIDDLE: return 0x04;
    // Further buttons, such as SDL's X1 and X2, have no bit; 0 leaves a mask unchanged when it is
    // or-ed in or cleared.
    default: return 0;
  }
}

}  // namespace host
