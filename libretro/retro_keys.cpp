/*
 * Turns a frontend's key code into the PC key it stands for, with no state of its own. Codes that
 * run in sequence (letters, digits, keypad digits, function keys) are found by their distance from
 * the first of the run, as an index into a small table. The rest go through a switch, and a code
 * that matches nothing comes back as `none`, so a caller can pass in whatever the frontend sends.
 */
#include "libretro/retro_keys.h"

#include <libretro.h>

namespace libretro_core {

namespace {

using host::PcKey;

// Letters and digits are consecutive in both tables.
constexpr PcKey letters[26] = {PcKey::a, PcKey::b, PcKey::c, PcKey::d, PcKey::e, PcKey::f, PcKey::g,
                               PcKey::h, PcKey::i, PcKey::j, PcKey::k, PcKey::l, PcKey::m, PcKey::n,
                               PcKey::o, PcKey::p, PcKey::q, PcKey::r, PcKey::s, PcKey::t, PcKey::u,
                               PcKey::v, PcKey::w, PcKey::x, PcKey::y, PcKey::z};
// Indexed by the digit's value, so 0 comes first, although the key sits after 9 on the keyboard.
constexpr PcKey digits[10] = {PcKey::digit0, PcKey::digit1, PcKey::digit2, PcKey::digit3,
                              PcKey::digit4, PcKey::digit5, PcKey::digit6, PcKey::digit7,
                              PcKey::digit8, PcKey::digit9};
// Kept apart from the digits above, so the two sets of number keys stay different keys to the
// program.
constexpr PcKey keypad_digits[10] = {PcKey::keypad0, PcKey::keypad1, PcKey::keypad2, PcKey::keypad3,
                                     PcKey::keypad4, PcKey::keypad5, PcKey::keypad6, PcKey::keypad7,
                                     PcKey::keypad8, PcKey::keypad9};
// The order must follow RETROK_F1 to RETROK_F12: RETROK_F1 + 9 picks entry 9, which is f10.
constexpr PcKey function_keys[12] = {PcKey::f1, PcKey::f2,  PcKey::f3,  PcKey::f4,
                                     PcKey::f5, PcKey::f6,  PcKey::f7,  PcKey::f8,
                                     PcKey::f9, PcKey::f10, PcKey::f11, PcKey::f12};

}  // namespace

// The four ranges do not overlap, so the order of the tests does not matter. Each test checks both
// ends before subtracting, which keeps the unsigned index from wrapping and inside its table:
// RETROK_a + 2 gives letters[2], which is c.
PcKey pc_key_from_retro_key(unsigned keycode) {
  if (keycode >= RETROK_a && keycode <= RETROK_z) {
    return letters[keycode - RETROK_a];
  }
  if (keycode >= RETROK_0 && keycode <= RETROK_9) {
    return digits[keycode - RETROK_0];
  }
  if (keycode >= RETROK_KP0 && keycode <= RETROK_KP9) {
    return keypad_digits[keycode - RETROK_KP0];
  }
  if (keycode >= RETROK_F1 && keycode <= RETROK_F12) {
    return function_keys[keycode - RETROK_F1];
  }
  // These codes have no sequence worth a table, so each is paired by hand.
  switch (keycode) {
    case RETROK_ESCAPE: return PcKey::escape;
    case RETROK_BACKSPACE: return PcKey::backspace;
    case RETROK_TAB: return PcKey::tab;
    case RETROK_RETURN: return PcKey::enter;
    case RETROK_SPACE: return PcKey::space;
    case RETROK_BACKQUOTE: return PcKey::grave;
    case RETROK_MINUS: return PcKey::minus;
    case RETROK_EQUALS: return PcKey::equals;
    case RETROK_LEFTBRACKET: return PcKey::left_bracket;
    case RETROK_RIGHTBRACKET: return PcKey::right_bracket;
    case RETROK_BACKSLASH: return PcKey::backslash;
    case RETROK_SEMICOLON: return PcKey::semicolon;
    case RETROK_QUOTE: return PcKey::apostrophe;
    case RETROK_COMMA: return PcKey::comma;
    case RETROK_PERIOD: return PcKey::period;
    case RETROK_SLASH: return PcKey::slash;
    // The extra key of ISO keyboards, a different key from the backslash above.
    case RETROK_OEM_102: return PcKey::iso_backslash;
    case RETROK_CAPSLOCK: return PcKey::caps_lock;
    case RETROK_LSHIFT: return PcKey::left_shift;
    case RETROK_RSHIFT: return PcKey::right_shift;
    case RETROK_LCTRL: return PcKey::left_ctrl;
    case RETROK_RCTRL: return PcKey::right_ctrl;
    case RETROK_LALT: return PcKey::left_alt;
    case RETROK_RALT: return PcKey::right_alt;
    case RETROK_LSUPER: return PcKey::left_gui;
    case RETROK_RSUPER: return PcKey::right_gui;
    case RETROK_MENU: return PcKey::menu;
    case RETROK_PRINT: return PcKey::print_screen;
    case RETROK_SCROLLOCK: return PcKey::scroll_lock;
    case RETROK_PAUSE: return PcKey::pause;
    case RETROK_INSERT: return PcKey::insert;
    case RETROK_DELETE: return PcKey::delete_key;
    case RETROK_HOME: return PcKey::home;
    case RETROK_END: return PcKey::end;
    case RETROK_PAGEUP: return PcKey::page_up;
    case RETROK_PAGEDOWN: return PcKey::page_down;
    case RETROK_UP: return PcKey::up;
    case RETROK_DOWN: return PcKey::down;
    case RETROK_LEFT: return PcKey::left;
    case RETROK_RIGHT: return PcKey::right;
    case RETROK_NUMLOCK: return PcKey::num_lock;
    case RETROK_KP_DIVIDE: return PcKey::keypad_divide;
    case RETROK_KP_MULTIPLY: return PcKey::keypad_multiply;
    case RETROK_KP_MINUS: return PcKey::keypad_minus;
    case RETROK_KP_PLUS: return PcKey::keypad_plus;
    case RETROK_KP_ENTER: return PcKey::keypad_enter;
    case RETROK_KP_PERIOD: return PcKey::keypad_period;
    // Also reached by codes such as RETROK_LMETA and RETROK_SYSREQ, which have no case here.
    default: return PcKey::none;
  }
}

}  // namespace libretro_core
