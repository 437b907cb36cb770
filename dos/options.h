// MODE13's options, read from the DOS command tail:
//
//   MODE13 [/T ticks] [/F frames] [/D file] [/X] [/L] [/S] [/?]
//
// An option is a slash (or a dash) and a letter in either case; its value
// follows after blanks, a colon, or nothing (/T 5, /T:5 and /T5 are one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dos {

inline constexpr std::size_t max_path = 80;  // DOS's own limit is shorter

struct Options {
  bool help = false;
  bool ticks_given = false;
  std::uint32_t ticks = 0;  // the BIOS tick count at start
  bool frames_given = false;
  std::uint32_t frames = 0;      // Escape from the Nth poll of the keyboard on
  char dump[max_path + 1] = {};  // "" for no dump
  bool self_check = false;       // /S: the known runs instead of a run
  bool text_at_exit = false;     // /X: text mode again at exit
  bool literal = false;          // /L: the literal procedures, not the fast path
};

struct ParsedOptions {
  Options options;
  // Empty when the tail is good; otherwise one line naming the option and
  // what it takes (room for a program's name of 15 characters).
  char error[96] = {};
};

// `tail` is the command tail's text (the bytes after the length byte of
// PSP:0080, up to its carriage return, or fewer). `name` is the program's,
// as its /? shows it ("FADE"): a bad option's line sends the user there.
ParsedOptions parse_options(std::span<const char> tail, const char* name);

// The lines of NAME /?: `usage` first, after the program's name, then
// `lines` up to the null. /L is there only for a program with a fast path:
// the others draw by their literal procedures whatever it says.
inline constexpr std::size_t help_line_count = 12;
struct HelpText {
  char usage[80] = {};
  const char* lines[help_line_count + 1] = {};
};
HelpText help_text(bool fast_path);

}  // namespace dos
